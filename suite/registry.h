#pragma once
// Every program of the suite in one process: the builds of programs.list with their entry points,
// found by the names programs start them by ("menu.exe"). A program's own tests link the registry
// of its folder's builds alone (FOLDER_registry); what starts programs of several folders links
// the whole one (chaoslab_registry).

#include <span>
#include <string_view>

#include "platform/machine.h"

namespace suite {

struct program {
  std::string_view build;   // "relay1"
  std::string_view folder;  // "launcher"
  platform::entry_point entry;
};

// Every build of this registry, in the order of programs.list.
std::span<const program> programs();

// The build a program-start name stands for ("menu.exe", "menu.EXE", "menu"), or nullptr when
// the suite has no such program.
const program* find_program(std::string_view start_name);

}  // namespace suite
