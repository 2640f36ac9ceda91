#include "platform/host/programs.h"

#include <algorithm>
#include <array>

#include "chaoslab/program_list.h"
#include "platform/machine.h"

namespace platform {

namespace {
#define CHAOSLAB_BUILD_NAME(build, folder, entry) std::string_view(#build),
constexpr std::string_view suite_builds[] = {CHAOSLAB_PROGRAM_LIST(CHAOSLAB_BUILD_NAME)};
#undef CHAOSLAB_BUILD_NAME
}  // namespace

std::string build_named(std::string_view file_name) {
  std::string name(file_name);
  if (name.size() > 4 && upper(name.substr(name.size() - 4)) == ".EXE")
    name.resize(name.size() - 4);
  // A plain name only: programs are never looked for outside the suite.
  if (name.empty() || name.size() > 64 || name.find('/') != std::string::npos || name == "." ||
      name == "..")
    return {};
  for (char c : name)
    if (static_cast<unsigned char>(c) < 32) return {};
  return name;
}

std::span<const std::string_view> suite_build_names() { return suite_builds; }

bool is_suite_build(std::string_view build) {
  return std::find(std::begin(suite_builds), std::end(suite_builds), build) !=
         std::end(suite_builds);
}

}  // namespace platform
