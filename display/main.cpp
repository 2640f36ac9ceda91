// chaoslab: the display of the suite. Opens the window and runs a program in it (the suite's
// menu unless one is named), or runs a program headless from a script.

#include <cstdio>
#include <string>
#include <string_view>

#include "display/headless.h"
#include "display/window.h"

namespace {

const char* const usage =
    "usage: chaoslab [--no-graphics] [PROGRAM]\n"
    "       chaoslab --headless --script FILE [--no-graphics] PROGRAM\n"
    "\n"
    "Runs PROGRAM (a program of the suite by name, or a path to one; the suite's menu when none\n"
    "is named) in a window. Alt+Enter switches full screen, Ctrl+F5 saves a screenshot.\n"
    "\n"
    "--headless    run with no window on the program's own clock, played by the script FILE:\n"
    "                type TEXT   type keys; {enter} {esc} {space} {backspace} {tab} {up}\n"
    "                            {down} {left} {right} {home} {end} {pgup} {pgdn} {ins}\n"
    "                            {del} {f1}..{f10} name keys, {{ types a brace\n"
    "                idle        run until the program waits for a key, none left to read\n"
    "                wait MS     let MS milliseconds of program time pass\n"
    "                png FILE    write the screen, 640 x 350\n"
    "                text FILE   write the 25 text rows as UTF-8\n"
    "              '#' starts a comment line. The exit code is the program's if it ended by\n"
    "              itself, else 0; 2 for a bad script line, 127 when PROGRAM cannot start.\n"
    "--no-graphics opening the graphics screen fails\n";

int bad_usage(const std::string& why) {
  std::fprintf(stderr, "chaoslab: %s\n%s", why.c_str(), usage);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  bool headless = false;
  display::headless_options options;
  bool have_script = false, have_program = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(usage, stdout);
      return 0;
    } else if (arg == "--headless") {
      headless = true;
    } else if (arg == "--no-graphics") {
      options.no_graphics = true;
    } else if (arg == "--script") {
      if (i + 1 >= argc) return bad_usage("--script needs a file");
      options.script = argv[++i];
      have_script = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return bad_usage("unknown option " + std::string(arg));
    } else if (have_program) {
      return bad_usage("one program at a time");
    } else {
      options.program = std::string(arg);
      have_program = true;
    }
  }
  if (!have_program) options.program = "menu";
  if (headless) {
    if (!have_script) return bad_usage("--headless needs --script FILE");
    return display::run_headless(options);
  }
  if (have_script) return bad_usage("--script goes with --headless");
  return display::run_window(options.program, options.no_graphics);
}
