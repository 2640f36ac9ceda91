/*
 * Finds the batch file listed for the running build's module name, runs it on a cleared screen,
 * then starts the menu, passing a step number with each start so that a failure can be traced to
 * it.
 */
#include "launcher/launcher.h"

#include <utility>

#include "chaoslab/batch_files.h"
#include "launcher/notice.h"

namespace launcher {

namespace {
// The builds and the batch files they run (launcher/batch_files.list); the build's name is its
// module name.
#define CHAOSLAB_LAUNCHER_BUILD(build, batch) \
  std::pair<std::string_view, std::string_view>{build, batch},
// The macro ends its pair with a comma, so the list expands into the array's elements at compile
// time.
constexpr std::pair<std::string_view, std::string_view> builds[] = {
    CHAOSLAB_LAUNCHER_BATCH_FILES(CHAOSLAB_LAUNCHER_BUILD)};
#undef CHAOSLAB_LAUNCHER_BUILD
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
