#pragma once
// The suite's programs by name, as programs.list names them.

#include <string>
#include <string_view>

namespace platform {

// The build a program-start name stands for: "menu.exe", "menu.EXE" and "menu" all stand for
// "menu". Empty for a name that is not a plain file name (a path, a control character, too long).
std::string build_named(std::string_view file_name);

// Whether programs.list names the build.
bool is_suite_build(std::string_view build);

}  // namespace platform
