#include "launcher/launcher.h"

#include <array>
#include <utility>

#include "launcher/notice.h"

namespace launcher {

namespace {
// The builds and the batch files they run; the build's name is its module name.
constexpr std::array<std::pair<std::string_view, std::string_view>, 6> builds = {{
    {"relay1", "snoflake.bat"},
    {"relay2", "mm.bat"},
    {"relay3", "image3d.bat"},
    {"relay4", "lorenz.bat"},
    {"relay5", "hilbert.bat"},
    {"relay6", "bifurc.bat"},
}};
}  // namespace

std::string_view batch_file_of(std::string_view build) {
  for (const auto& [name, batch] : builds)
    if (name == build) return batch;
  return {};
}

launcher::launcher(platform::machine& m, std::string batch_file)
    : m_(m), batch_file_(std::move(batch_file)) {}

int launcher::run() {
  m_.clear_screen();
  m_.run_command(batch_file_, run_batch_step);
  m_.run_program("menu.exe", start_menu_step);
}

int entry(platform::machine& m) {
  return launcher(m, std::string(batch_file_of(m.module_name()))).run();
}

int notice_entry(platform::machine& m) { return notice(m, m.command_line()).run(); }

}  // namespace launcher
