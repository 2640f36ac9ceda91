#include "suite/registry.h"

#include <algorithm>

#include "platform/host/programs.h"
// The builds of this registry: every build of the suite, or one folder's (suite/CMakeLists.txt).
#include "registry_builds.h"

namespace suite {

namespace {
#define CHAOSLAB_REGISTRY_ENTRY(build, folder, entry) program{#build, #folder, &entry},
constexpr program registry[] = {CHAOSLAB_REGISTRY_BUILDS(CHAOSLAB_REGISTRY_ENTRY)};
#undef CHAOSLAB_REGISTRY_ENTRY
}  // namespace

std::span<const program> programs() { return registry; }

// The name is reduced to its build name first, then compared exactly. The result points into the
// static table and stays valid.
const program* find_program(std::string_view start_name) {
  const std::string build = platform::build_named(start_name);
  const auto* found = std::find_if(std::begin(registry), std::end(registry),
                                   [&](const program& p) { return p.build == build; });
  return found == std::end(registry) ? nullptr : found;
}

}  // namespace suite
