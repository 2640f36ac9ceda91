#pragma once
// The launcher: runs one batch file of the suite, then starts the menu again. One source, six
// builds; each build names its batch file.

#include <string>

#include "platform/machine.h"

namespace launcher {

// Where a failure is reported from, shown after " at address ".
inline constexpr int run_batch_step = 2;
inline constexpr int start_menu_step = 3;

class launcher {
 public:
  launcher(platform::machine& m, std::string batch_file);
  // Clears the screen, runs the batch file and waits for it, then starts "menu.exe".
  int run();

 private:
  platform::machine& m_;
  std::string batch_file_;
};

}  // namespace launcher
