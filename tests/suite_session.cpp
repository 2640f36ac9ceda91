#include <stdexcept>

#include "suite/registry.h"
#include "tests/session.h"

namespace testing_support {

namespace {
platform::entry_point entry_of(std::string_view build) {
  const suite::program* p = suite::find_program(build);
  if (p == nullptr)
    throw std::invalid_argument("no build " + std::string(build) +
                                " in this test's registry (a program's tests link its own "
                                "folder's builds; chaoslab_suite_session links them all)");
  return p->entry;
}

session_options as_module(std::string_view build, session_options options) {
  // Replaces any module name the caller set, in this copy only.
  options.module = std::string(build);
  return options;
}
}  // namespace

session::session(std::string_view build, session_options options)
    : session(program(entry_of(build)), as_module(build, std::move(options))) {}

}  // namespace testing_support
