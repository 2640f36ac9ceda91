#pragma once
// Scripts of the headless runner: one command per line.
//
//   type TEXT   types TEXT: its characters (UTF-8, as code page 437 keys) and named keys in
//               braces: {enter} {esc} {space} {backspace} {tab} {up} {down} {left} {right}
//               {home} {end} {pgup} {pgdn} {ins} {del} {f1}..{f10}; {{ types a brace.
//               TEXT is everything after the one space that follows "type".
//   idle        runs the program until it waits for a key with none left to read
//   wait MS     lets MS milliseconds of program time pass
//   png FILE    writes the screen as shown, 640 x 350, one pixel per screen pixel
//   png FILE WIDTH
//               writes the screen as the window shows it: 4:3, WIDTH pixels wide (640 to 5120)
//               and 3/4 of that high, each pixel the screen pixel nearest its centre. A last
//               word of digits is the width; the file name is what comes before it.
//   text FILE   writes the 25 rows of 80 characters as UTF-8
//   speed RATE  paces the program from here on at RATE screen operations a second (0: full speed)
//   click X Y   a click of the left button at screen pixel (X, Y), x 0..639, y 0..349
//   doubleclick X Y
//               a double click there (a click, then the second click of a double click)
//   wheel N     N steps of the mouse wheel (-127..127), positive away from the user, where the
//               last click was (the middle of the screen before any)
//   press X Y [left|right]
//               the button (the left one unless told) goes down at (X, Y) and stays down
//   release     the button pressed comes up where it went down
//   A click is a press and a release at once. A program that reads no mouse sees none of these.
//   record FILE [WIDTH]
//               records the screen into an animated GIF from here on: a frame whenever the
//               screen changed, at most 25 a second of the program's clock; WIDTH as for png
//   stop        ends the recording (the end of the script ends it too)
//   pause       waits for the teacher when the lesson plays in the window (Space or the right
//               arrow goes on); a run without a window goes straight on
//   numbers FILE
//               writes the running program's numbers table as CSV (FILE ends in .csv)
//   caption TEXT
//               says TEXT above the lesson (the window's title, the line under the page's
//               screen) until the next caption; an empty TEXT takes the caption away
//
// A file name is relative: it names a file in the output folder (the current folder unless the
// runner is told another) or below it, with the command's own extension (.png, .txt, .gif, .csv).
// An absolute name, one that climbs out with a ".." part, one with a hidden part (starting with a
// dot) or one holding a control character is refused, so a lesson from elsewhere writes nowhere
// else, replaces no other kind of file and puts nothing on a terminal that its messages echo.
//
// A line whose first non-blank character is '#' is a comment, as is the rest of an idle, wait or
// speed line from a '#'; blank lines are skipped, and so is a UTF-8 byte-order mark at the start.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keys.h"
#include "platform/video_memory.h"

namespace display {

struct script_command {
  enum class kind {
    type,
    idle,
    wait,
    png,
    text,
    speed,
    click,
    double_click,
    wheel,
    press,
    release,
    record,
    stop,
    pause,
    caption,
    numbers
  };
  kind what = kind::idle;
  int line = 0;
  std::string keys;        // type: key bytes, an extended key as 0 and its scan code
  std::int64_t ms = 0;     // wait
  std::string file;        // png, text, record, numbers
  int width = 0;           // png, record: the width of the 4:3 picture; 0 for the 640 x 350 screen
  std::uint32_t rate = 0;  // speed: screen operations a second; 0 is full speed
  int x = 0, y = 0;        // click, doubleclick, press: the screen pixel
  int button = 1;          // press: 1 the left button, 3 the right
  int steps = 0;           // wheel
  std::string text;        // caption: UTF-8, as written
};

// The longest wait a line may ask for: one day of program time.
inline constexpr std::int64_t longest_wait_ms = 24LL * 3600 * 1000;

// The widths `png FILE WIDTH` takes: narrower would drop screen columns, and 5120 is eight output
// pixels for every screen pixel across.
inline constexpr int narrowest_png_width = 640;
inline constexpr int widest_png_width = 5120;

// The longest caption, in bytes: a title bar's worth.
inline constexpr std::size_t longest_caption = 200;

// Parses a whole script; on a bad line, false and "line N: why" in error.
bool parse_script(std::string_view text, std::vector<script_command>& commands, std::string& error);

// How many characters of a word, a name or a path a message echoes.
inline constexpr std::size_t shown_length = 60;

// Text from outside as a message echoes it: control characters and bytes that are not UTF-8
// escaped (\e, \r, \n, \t, \xHH, \u0085), and cut after `longest` characters with "...".
std::string shown(std::string_view text, std::size_t longest = shown_length);
// A path as a message echoes it: escaped as shown() does, and when long, "..." and its end, where
// the file's own name is.
std::string shown_path(std::string_view path, std::size_t longest = shown_length);

// Words as a message lists them: "a, b and c".
std::string listed(std::span<const std::string_view> words);

// Where a file a script names goes: the name in the output folder ("" or "." for the current
// folder, where the name stays as written).
std::string output_path(std::string_view folder, std::string_view file);

// A rate of the pace (a whole number, 0 to platform::highest_pace_rate); on a fault, false and why.
bool parse_rate(std::string_view text, std::uint32_t& rate, std::string& error);

// Where the wheel turns: where the last click was, the middle of the screen before any; and the
// button a press holds down (0 for none).
struct script_pointer {
  int x = platform::screen_width / 2, y = platform::screen_height / 2;
  int held = 0;
};
// The mouse events a click, doubleclick, wheel, press or release command sends, in order: a click
// is the button going down and coming up; a click or a press moves the pointer.
std::vector<platform::mouse_event> script_mouse_events(const script_command& c,
                                                       script_pointer& pointer);

// The word of a command, as a script writes it ("type", "caption").
std::string_view command_word(script_command::kind what);

// The key bytes that the TEXT of a type line stands for; on a fault, false and why.
bool parse_keys(std::string_view text, std::string& bytes, std::string& error);

// The code page 437 keys that UTF-8 text (as a window's text input gives it) types; characters
// that have none are left out.
std::string keys_from_text(std::string_view utf8);

}  // namespace display
