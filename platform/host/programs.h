#pragma once
// The suite's programs by name, as programs.list names them.

#include <span>
#include <string>
#include <string_view>

namespace platform {

// The build a program-start name stands for: "menu.exe", "menu.EXE" and "menu" all stand for
// "menu". Empty for a name that is not a plain file name (a path, a control character, too long).
std::string build_named(std::string_view file_name);

// Whether programs.list names the build.
bool is_suite_build(std::string_view build);

// Every build programs.list names, in its order.
std::span<const std::string_view> suite_build_names();

}  // namespace platform
