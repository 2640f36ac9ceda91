#pragma once
// The launcher: runs one batch file of the suite, then starts the menu again. One source, one
// build for each line of launcher/batch_files.list; each build runs its own batch file.

#include <string>
#include <string_view>

#include "platform/machine.h"

namespace launcher {

// Where a failure is reported from, shown after " at address ".
inline constexpr int run_batch_step = 2;
inline constexpr int start_menu_step = 3;

// The batch file a build of the launcher runs ("snoflake.bat" for relay1); empty for a name that
// is no build of the launcher.
std::string_view batch_file_of(std::string_view build);

class launcher {
 public:
  launcher(platform::machine& m, std::string batch_file);
  // Clears the screen, runs the batch file and waits for it, then starts "menu.exe".
  int run();

 private:
  platform::machine& m_;
  std::string batch_file_;
};

// The entry point of the launcher's builds: the launcher with the batch file of the running build.
int entry(platform::machine& m);

// The entry point of the notice that batch files show: its command line is the sentence.
int notice_entry(platform::machine& m);

}  // namespace launcher
