#include "web/page_host.h"

#include <utility>

#include "chaoslab/batch_files.h"
#include "platform/programs.h"
#include "suite/registry.h"

namespace web {

namespace {

struct batch_file {
  std::string_view name;    // "snoflake.bat"
  std::string_view build;   // the build it starts, "kochdraw"
  std::string_view notice;  // what it says where the suite lacks that build
};

#define CHAOSLAB_BATCH_FILE(name, build, notice) batch_file{name, build, notice},
constexpr batch_file batch_files[] = {CHAOSLAB_BATCH_FILES(CHAOSLAB_BATCH_FILE)};
#undef CHAOSLAB_BATCH_FILE

const batch_file* find_batch_file(std::string_view command_line) {
  // The command line is the batch file's name, as the launcher passes it; blanks around it are
  // the interpreter's to drop.
  const auto first = command_line.find_first_not_of(' ');
  if (first == std::string_view::npos) return nullptr;
  command_line.remove_prefix(first);
  command_line.remove_suffix(command_line.size() - command_line.find_last_not_of(' ') - 1);
  for (const batch_file& b : batch_files)
    if (b.name == command_line) return &b;
  return nullptr;
}

}  // namespace

int run_programs(platform::video_memory& vm, platform::clock& clk, std::string build,
                 std::string command_line, bool nested) {
  for (;;) {
    const suite::program* p = suite::find_program(build);
    if (p == nullptr) return 1;  // start_program lets through only builds of the registry
    page_host host(vm, clk, nested);
    try {
      platform::machine m(vm, clk, host, std::string(p->build), command_line);
      return p->entry(m);
    } catch (const platform::program_exit& e) {
      return e.code;
    } catch (start_request& next) {
      build = std::move(next.build);
      command_line.clear();
    }
  }
}

platform::start_error page_host::start_program(const std::string& file_name) {
  const std::string build = platform::build_named(file_name);
  if (build.empty()) return platform::start_error::bad_file_name;
  // As natively: a program that a batch file started hands back to the launcher, which starts
  // the menu next; no menu runs inside another.
  if (nested_ && build == "menu") throw platform::program_exit{0};
  if (suite::find_program(build) == nullptr) return platform::start_error::file_not_found;
  throw start_request{build};
}

bool page_host::program_exists(const std::string& file_name) {
  return platform::is_suite_build(platform::build_named(file_name));
}

platform::start_error page_host::run_command(
    const std::string& command_line, const std::function<void(std::string_view)>& print) {
  const batch_file* batch = find_batch_file(command_line);
  if (batch == nullptr) {
    // What the command interpreter says of a command it cannot find; the caller goes on.
    print(command_line + ": not found\n");
    return platform::start_error::none;
  }
  if (platform::is_suite_build(batch->build))
    run_programs(vm_, clock_, std::string(batch->build), {}, true);
  else
    run_programs(vm_, clock_, "notice", std::string(batch->notice), true);
  return platform::start_error::none;
}

}  // namespace web
