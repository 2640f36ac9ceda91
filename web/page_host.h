#pragma once
// Program starts in the page: every build of the suite lives in the one module, so a start is no
// new process but the next build's entry point, on the same screen and clock.

#include <string>

#include "platform/clock.h"
#include "platform/machine.h"
#include "platform/video_memory.h"

namespace web {

// Thrown by a start in the page: the running program unwinds, and the named build of the suite
// starts in its place.
struct start_request {
  std::string build;
};

// Runs the build, and every build that a start puts in its place, until one ends; returns the
// exit code of that one. A nested run is one that a batch file started (the launcher waits for
// it): there "menu.exe" ends the program, and the launcher starts the menu when it returns.
int run_programs(platform::video_memory& vm, platform::clock& clk, std::string build,
                 std::string command_line, bool nested);

// Starts the suite's programs from the registry, and runs the batch files of the launcher by the
// table of launcher/batch_files.list: the program a batch file starts, or the notice that says
// it is not part of this suite.
class page_host final : public platform::host {
 public:
  page_host(platform::video_memory& vm, platform::clock& clk, bool nested)
      : vm_(vm), clock_(clk), nested_(nested) {}

  platform::start_error start_program(const std::string& file_name) override;
  platform::start_error run_command(const std::string& command_line,
                                    const std::function<void(std::string_view)>& print) override;
  bool program_exists(const std::string& file_name) override;

 private:
  platform::video_memory& vm_;
  platform::clock& clock_;
  bool nested_;
};

}  // namespace web
