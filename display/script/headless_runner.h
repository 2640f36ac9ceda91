#pragma once
// The headless runner: a program of the suite on the virtual clock with no window, driven by a
// script (script.h). Same script, same pictures and text, every run.

#include <cstdint>
#include <string>
#include <vector>

#include "display/script/script.h"
#include "platform/video_memory.h"

namespace display {

struct headless_options {
  std::string script;                  // the script file
  std::string program;                 // a program name of the suite, or a path
  std::vector<std::string> arguments;  // what follows the program's name, passed on to it
  bool no_graphics = false;            // opening the graphics screen fails
  std::uint32_t speed = 0;  // the pace at the start, screen operations a second; 0 is full speed
  std::string output;       // the folder the script's files go in; empty for the current one
};

// Exit codes besides the program's own: a bad script line, a script that cannot be read, a file
// that cannot be written, an unknown program name or a bad command line give 2; a program that
// cannot be started gives 127.
inline constexpr int bad_script_exit = 2;
inline constexpr int cannot_start_exit = 127;

// Writes what a png or text command asks for; false with "line N: why".
bool save_screen(const script_command& c, const platform::video_memory& vm, std::string& error);

// Plays the script; returns the program's exit code if it ended by itself, else 0.
int run_headless(const headless_options& options);

}  // namespace display
