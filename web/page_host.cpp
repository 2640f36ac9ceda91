#include "web/page_host.h"

#include <utility>

#include "chaoslab/batch_files.h"
#include "platform/host/programs.h"
#include "suite/registry.h"

namespace web {

namespace {

#define CHAOSLAB_BATCH_FILE(name, build, notice) batch_file{name, build, notice},
constexpr batch_file batch_file_list[] = {CHAOSLAB_BATCH_FILES(CHAOSLAB_BATCH_FILE)};
#undef CHAOSLAB_BATCH_FILE

// The command line without the blanks around it, which the interpreter would drop.
std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

std::span<const batch_file> suite_batch_files() { return batch_file_list; }

int run_programs(platform::video_memory& vm, platform::clock& clk, std::string build,
                 std::string command_line, bool nested, std::span<const batch_file> batch_files) {
  for (;;) {
    const suite::program* p = suite::find_program(build);
    if (p == nullptr) return 1;  // start_program lets through only builds of the registry
    page_host host(vm, clk, nested, batch_files);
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
  return suite::find_program(file_name) != nullptr;
}

platform::start_error page_host::run_command(const std::string& command_line,
                                             const std::function<void(std::string_view)>& print) {
  const std::string_view name = trimmed(command_line);
  for (const batch_file& batch : batch_files_) {
    if (batch.name != name) continue;
    if (suite::find_program(batch.build) != nullptr)
      run_programs(vm_, clock_, std::string(batch.build), {}, true, batch_files_);
    else
      run_programs(vm_, clock_, "notice", std::string(batch.notice), true, batch_files_);
    return platform::start_error::none;
  }
  // What the command interpreter says of a command it cannot find; the caller goes on.
  print(std::string(name) + ": not found\n");
  return platform::start_error::none;
}

}  // namespace web
