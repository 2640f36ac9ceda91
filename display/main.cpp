// chaoslab: the display of the suite. Opens the window and runs a program in it (the suite's
// menu unless one is named), plays a lesson in it, or runs a program headless from a script.

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "display/finish_signals.h"
#include "display/script/headless_runner.h"
#include "display/script/lesson_player.h"
#include "display/script/script.h"
#include "display/script/script_file.h"
#include "display/usage.h"
#include "display/window/window.h"

namespace {

// The reason, the usage lines and where the rest is.
int bad_usage(const std::string& why) {
  const std::string& usage = display::usage();
  const std::string synopsis = usage.substr(0, usage.find("\n\n") + 1);
  std::fprintf(stderr, "chaoslab: %s\n%s(chaoslab --help or man chaoslab tells more)\n",
               why.c_str(), synopsis.c_str());
  return 2;
}

// A fault of what the command line names (a script, a lesson, the output folder): the reason
// alone.
int refused(const std::string& why) {
  std::fprintf(stderr, "chaoslab: %s\n", why.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  display::catch_finish_signals();
  bool headless = false;
  display::headless_options options;
  bool have_script = false, have_program = false, have_output = false;
  std::string lesson;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(display::usage().c_str(), stdout);
      return 0;
    } else if (arg == "--version") {
      std::printf("chaoslab %s\n", CHAOSLAB_VERSION);
      return 0;
    } else if (arg == "--headless") {
      headless = true;
    } else if (arg == "--no-graphics") {
      options.no_graphics = true;
    } else if (arg == "--speed") {
      if (i + 1 >= argc) return bad_usage("--speed needs a rate (0 for full speed)");
      std::string why;
      if (!display::parse_rate(argv[++i], options.speed, why)) return bad_usage(why);
    } else if (arg == "--script") {
      if (i + 1 >= argc) return bad_usage("--script needs a file");
      options.script = argv[++i];
      have_script = true;
    } else if (arg == "--output") {
      if (i + 1 >= argc) return bad_usage("--output needs a folder");
      options.output = argv[++i];
      have_output = true;
    } else if (arg == "--play") {
      if (i + 1 >= argc) return bad_usage("--play needs a lesson");
      lesson = argv[++i];
      if (lesson.empty()) return bad_usage("--play needs a lesson");
    } else if (arg.size() > 1 && arg[0] == '-') {
      return bad_usage("unknown option " + display::shown(arg));
    } else {
      // The program, and everything after it is its own: its arguments, passed on as they stand.
      options.program = std::string(arg);
      have_program = true;
      for (++i; i < argc; ++i) options.arguments.emplace_back(argv[i]);
    }
  }
  if (!have_program) options.program = "menu";
  if (headless) {
    if (!lesson.empty()) return bad_usage("--play plays in the window; --headless takes --script");
    if (!have_script) return bad_usage("--headless needs --script FILE");
  } else if (have_script) {
    return bad_usage("--script goes with --headless");
  } else if (have_output && lesson.empty()) {
    return bad_usage(
        "--output is where a script's or a lesson's files go: it goes with --script "
        "or --play");
  }
  std::string error;
  if (have_output && !display::check_output_folder(options.output, error)) return refused(error);
  if (headless) return display::ended_by_signal_or(display::run_headless(options));
  std::optional<std::vector<display::script_command>> commands;
  if (!lesson.empty()) {
    std::string path;
    if (!display::find_lesson(lesson, path, error) ||
        !display::read_script(path, options.output, commands.emplace(), error, "lesson"))
      return refused(error);
  }
  return display::run_window(options.program, options.no_graphics, options.speed, options.arguments,
                             std::move(commands));
}
