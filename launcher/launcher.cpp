#include "launcher/launcher.h"

namespace launcher {

launcher::launcher(platform::machine& m, std::string batch_file)
    : m_(m), batch_file_(std::move(batch_file)) {}

int launcher::run() {
  m_.clear_screen();
  m_.run_command(batch_file_, run_batch_step);
  m_.run_program("menu.exe", start_menu_step);
}

}  // namespace launcher
