#pragma once
// Program starts in the page: every build of the suite lives in the one module, so a start is no
// new process but the next build's entry point, on the same screen and clock. Plain C++: the
// native tests run it on the virtual clock.

#include <span>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/machine.h"
#include "platform/video_memory.h"

namespace web {

// Thrown by a start in the page: the running program unwinds, and the named build of the suite
// starts in its place.
struct start_request {
  std::string build;
};

// A batch file of the launcher, as launcher/batch_files.list has it: the page has no command
// interpreter, so it runs what the native batch file would.
struct batch_file {
  std::string_view name;    // "snoflake.bat"
  std::string_view build;   // the build it starts, "kochdraw"
  std::string_view notice;  // what its notice says where the suite lacks that build
};

// The page's one screen, which its programs and its lessons play on (page_main.cpp).
platform::video_memory& page_screen();

// The batch files of launcher/batch_files.list.
std::span<const batch_file> suite_batch_files();

// Runs the build, and every build that a start puts in its place, until one ends; returns the
// exit code of that one. A nested run is one that a batch file started (the launcher waits for
// it): there "menu.exe" ends the program, and the launcher starts the menu when it returns.
int run_programs(platform::video_memory& vm, platform::clock& clk, std::string build,
                 std::string command_line, bool nested,
                 std::span<const batch_file> batch_files = suite_batch_files());

// Starts the builds of programs.list through the registry, and runs a batch file by its line in
// the table: the program it starts, or the notice that says the suite lacks it.
class page_host final : public platform::host {
 public:
  page_host(platform::video_memory& vm, platform::clock& clk, bool nested,
            std::span<const batch_file> batch_files = suite_batch_files())
      : vm_(vm), clock_(clk), nested_(nested), batch_files_(batch_files) {}

  platform::start_error start_program(const std::string& file_name) override;
  platform::start_error run_command(const std::string& command_line,
                                    const std::function<void(std::string_view)>& print) override;
  bool program_exists(const std::string& file_name) override;
  // Kept files live in the browser's storage for the page's address (page_kept_files.cpp); the
  // native build of the page's host keeps none.
  std::optional<std::string> read_kept_file(const std::string& name, std::string& why) override;
  bool append_kept_line(const std::string& name, const std::string& line, std::string& text,
                        std::string& why) override;
  bool write_kept_file(const std::string& name, const std::string& text, std::string& why) override;

 private:
  platform::video_memory& vm_;
  platform::clock& clock_;
  bool nested_;
  std::span<const batch_file> batch_files_;
};

}  // namespace web
