#pragma once
// The main of every chaoslab program: attaches to the screen of the display it runs in (or starts
// the display when run from a shell), builds the machine, runs the program and ends it.

#include <functional>
#include <string>

#include "platform/machine.h"

namespace platform {

// The environment variable that hands the video memory's descriptor to a program.
inline constexpr const char* video_fd_variable = "CHAOSLAB_VIDEO_FD";
// Set for whatever a command line starts: such a program runs inside the program that ran the
// command, and only that program's end ends the run of a driver.
inline constexpr const char* nested_variable = "CHAOSLAB_NESTED";

// Runs the build's entry point on the machine of the surrounding display and returns its exit
// code. The arguments after the program's name make the machine's command line.
int program_main(int argc, char** argv, const std::string& build, entry_point entry);

// The host that starts real programs (exec) and runs command lines through /bin/sh. In a program
// that a command line started, starting "menu.exe" ends the program instead: whoever ran the
// command (the launcher) starts the menu when it returns.
class real_host final : public host {
 public:
  start_error start_program(const std::string& file_name) override;
  start_error run_command(const std::string& command_line,
                          const std::function<void(std::string_view)>& print) override;
  bool program_exists(const std::string& file_name) override;
  std::optional<std::string> read_kept_file(const std::string& name, std::string& why) override;
  bool append_kept_line(const std::string& name, const std::string& line, std::string& text,
                        std::string& why) override;
  bool write_kept_file(const std::string& name, const std::string& text, std::string& why) override;
  bool write_numbers_file(const std::string& path, const std::string& csv, bool replace,
                          std::string& why, int& error_number) override;
};

// Where kept files live: $XDG_DATA_HOME/chaoslab when that is an absolute path, else
// $HOME/.local/share/chaoslab; "" when neither is set.
std::string kept_files_directory();
// Why there is no such folder: "XDG_DATA_HOME is relative and HOME is not set".
std::string no_kept_files_directory();

// The directory of the running executable, where the suite's programs and batch files live.
std::string suite_directory();

// The executable that a program-start name ("menu.exe") stands for, or an error for a name that
// is not a plain file name.
start_error executable_for(const std::string& file_name, std::string& path);

}  // namespace platform
