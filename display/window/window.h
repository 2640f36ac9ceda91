#pragma once
// The window: shows the screen of the running program at 4:3, sharp, at the display's refresh
// rate at most, and turns the keyboard into the machine's key codes.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "display/script/script.h"

namespace display {

// Runs the program (a program name of the suite, or a path) in a window until it ends or the
// window is closed; returns the program's exit code (0 when the window was closed). With
// no_graphics, opening the graphics screen fails; speed is the pace it starts at (0: full speed).
// The arguments go on to the program. A lesson (the commands of a script, when there is one)
// plays in the window on the real clock (script/lesson_player.h).
int run_window(const std::string& program, bool no_graphics, std::uint32_t speed = 0,
               const std::vector<std::string>& arguments = {},
               std::optional<std::vector<script_command>> lesson = std::nullopt);

}  // namespace display
