#pragma once
// The machine every chaoslab program sees: an 80 x 25 colour text screen, a 640 x 350
// sixteen-colour graphics screen, a keyboard, a clock, random numbers and program starts.
//
// Rows and columns are 1-based (row 1..25, column 1..80), row first. Pixels are 0-based (x 0..639
// rightwards, y 0..349 downwards). Colours are indexes 0..15 of the standard sixteen-colour
// palette: 0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta, 6 brown, 7 light grey, 8 dark grey,
// 9 light blue, 10 light green, 11 light cyan, 12 light red, 13 light magenta, 14 yellow, 15 white.
// An omitted (std::nullopt) argument keeps the current value.
//
// Everything a program does to the screen goes into the video memory (video_memory.h), which the
// display shows; a program never talks to the OS or a window itself. What runs a program on a
// machine (the driver, the main of real programs, the builds' names) is the host's, in host/.
//
// The graphics screen has two sets of calls, one for each family of the suite's programs, on the
// same pixels. New code uses the first, "as the text programs use it":
// set_screen_mode(graphics_mode), then set_view, clear_view, plot, draw_line and point, with the
// colour as an argument (hilbert, mm and the drawing template do). From the second, "as the
// drawing programs use it", new code takes only draw_text_at, for a label at a pixel in the 8 x 8
// font, in the colour set_draw_colour sets just before it (as lorenz does); the rest of that set
// is kochdraw's, fernplot's and bifurcate's own way to the screen.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/clock.h"
#include "platform/colours.h"
#include "platform/convert.h"
#include "platform/keys.h"
#include "platform/numbers.h"
#include "platform/numbers_table.h"
#include "platform/video_memory.h"

namespace platform {

// How a print ends: a line end (cursor to column 1 of the next row), staying right after the
// text, or a move to the start of the next print zone (columns 1, 15, 29, 43, 57, 71).
enum class line_end { end_line, stay, next_zone };
inline constexpr line_end end_line = line_end::end_line;
inline constexpr line_end stay = line_end::stay;
inline constexpr line_end next_zone = line_end::next_zone;

// What draw_line draws between its two corners.
enum class line_shape { line, box, filled_box };

// Why a program start or a command could not be run; each has its fixed message.
enum class start_error {
  none,
  file_not_found,        // "File not found"
  path_access,           // "Path/File access error"
  too_many_files,        // "Too many files"
  bad_file_name,         // "Bad file name"
  out_of_memory,         // "Out of memory"
  illegal_function_call  // "Illegal function call"
};
std::string_view message_of(start_error e);

// What lies outside the machine: starting programs and running command lines. The real host
// exec()s and runs /bin/sh; a test host records what was asked.
class host {
 public:
  virtual ~host() = default;
  // Replaces the running program by the named one ("menu.exe"); returns only on failure.
  virtual start_error start_program(const std::string& file_name) = 0;
  // Runs a command line through the command interpreter and waits; output goes to `print`.
  virtual start_error run_command(const std::string& command_line,
                                  const std::function<void(std::string_view)>& print) = 0;
  // Tells whether the named program could be started; a host that cannot tell says yes.
  virtual bool program_exists(const std::string& file_name) {
    (void)file_name;
    return true;
  }
  // Files a program keeps for its user (mm's "places.txt"), by a plain name: the real host keeps
  // them in $XDG_DATA_HOME/chaoslab/, or ~/.local/share/chaoslab/. Reading gives the whole text,
  // or nullopt: with `why` empty when there is no such file yet, else why it cannot be read whole.
  // Adding a line keeps every line there (another program's added meanwhile too) and gives the
  // whole text after; writing replaces the file whole. Both refuse with why rather than write a
  // file from a partial read. A host that keeps no files has none and refuses to write.
  virtual std::optional<std::string> read_kept_file(const std::string& name, std::string& why) {
    (void)name;
    why.clear();
    return std::nullopt;
  }
  virtual bool append_kept_line(const std::string& name, const std::string& line, std::string& text,
                                std::string& why) {
    (void)name;
    (void)line;
    (void)text;
    why = "no files are kept here";
    return false;
  }
  virtual bool write_kept_file(const std::string& name, const std::string& text, std::string& why) {
    (void)name;
    (void)text;
    why = "no files are kept here";
    return false;
  }
  // Writes the numbers table's CSV at the absolute path the display gave, beside and renamed
  // over it (with `replace` false a file there is kept); false with why and the errno (EEXIST
  // for a file kept, 0 for a refusal). A host that writes no files refuses.
  virtual bool write_numbers_file(const std::string& path, const std::string& csv, bool replace,
                                  std::string& why, int& error_number) {
    (void)path;
    (void)csv;
    (void)replace;
    why = "no files are written here";
    error_number = 0;
    return false;
  }
};

// True for a name a kept file may have: letters, digits, '.', '-' and '_', not starting with '.',
// at most 64 characters.
bool kept_file_name(std::string_view name);

// The length of one step of an idle counting loop; idle_steps(n) waits n of them.
extern const std::int64_t idle_step_ns;

class machine;

// Where a program of the suite starts: it runs on the machine and returns its exit code. Every
// build of programs.list has one.
using entry_point = int (*)(machine&);

class machine {
 public:
  // A machine on the given video memory, clock and host, for the program named `module` (its
  // build's name, shown in failure messages), started with the given command line.
  machine(video_memory& vm, clock& clk, host& h, std::string module, std::string command_line = {});
  ~machine();
  machine(const machine&) = delete;
  machine& operator=(const machine&) = delete;

  // ---- text screen (both modes) ----
  void set_cursor(std::optional<int> row, std::optional<int> column = std::nullopt,
                  std::optional<int> visible = std::nullopt);  // visible 0 hides the cursor
  int cursor_row() const;
  int cursor_column() const;
  void set_colours(std::optional<int> foreground, std::optional<int> background = std::nullopt);
  void clear_screen();  // text: all 25 rows; graphics: the viewport, else the screen; cursor home
  void set_text_window(int top, int bottom);  // later printing and scrolling use these rows only
  void print_text(std::string_view text, line_end how);  // character 7 rings the bell
  void print_text(char character, line_end how) {
    print_text(std::string_view(&character, 1), how);
  }

  // ---- numbers and typed input ----
  void print_number(float value, line_end how);   // standard form, 7 significant digits
  void print_number(double value, line_end how);  // standard form, 16 significant digits
  void print_number(int value, line_end how);     // whole numbers print all their digits
  void print_formatted(std::string_view format, std::initializer_list<format_value> values,
                       line_end how);
  // Prints the prompt and "? ", lets the user edit a line and returns it (comma rule, "Redo from
  // start"). The answer is at most `longest` characters (a program passes what its erase of the
  // answer covers; a key past it rings the bell) and never runs past column 79 of the row where
  // typing starts, so the echo never wraps or scrolls. Once an answer is taken, the rows that
  // "Redo from start" and the prompts asked again used show what they showed before, and the
  // answer stands where the first prompt asked for it.
  std::string read_line(std::string_view prompt, std::size_t longest = max_line_length);
  std::string read_line();  // the bare form: no prompt, no "? ", waits for Enter, text returned
  // One number; empty gives 0; anything left over, "Redo from start" (as read_line).
  float read_number(std::string_view prompt, std::size_t longest = max_line_length);
  // The same for a question inside a panel: "Redo from start" stands at (redo_row, redo_column)
  // and the prompt is asked again where it was first, over the refused answer, so that nothing
  // outside the question's row and the message's place changes.
  float read_number(std::string_view prompt, std::size_t longest, int redo_row, int redo_column);
  // One number kept in double precision, and nullopt for an empty answer (Enter alone).
  std::optional<double> read_real(std::string_view prompt, std::size_t longest = max_line_length);
  static float text_value(std::string_view text) { return platform::text_value(text); }
  static constexpr std::size_t max_line_length = 78;

  // ---- keyboard ----
  std::string poll_key();  // at once: "", one character, or "\0" and the scan code
  int read_key();          // waits; an extended key comes as 0, then its scan code
  bool key_pressed();      // a key waits; never a wait itself, even in a loop that draws nothing
  // A key or a mouse event waits, and the clock takes no note of the look: for a program that
  // waits on its own threads and stops waiting when the user acts.
  bool input_waiting() const;

  // ---- mouse ----
  // A program that reads the mouse says so once; from then on the display sends mouse events
  // beside the keys, and poll_input gives both in the order they came. A program that never says
  // so sees no mouse at all; the key calls above pass over mouse events.
  void use_mouse();
  struct input {
    std::string key;                   // as poll_key gives it; "" for none or a mouse event
    std::optional<mouse_event> mouse;  // the mouse event, when that came next
  };
  input poll_input();  // at once, as poll_key
  // The mouse event that poll_input would give next, left waiting; nullopt when a key (or
  // nothing) comes first. The clock takes no note of the look, as for input_waiting.
  std::optional<mouse_event> next_mouse() const;

  // ---- clock and random numbers ----
  void sleep_seconds(double seconds);   // or until a key arrives; the key stays waiting
  void delay_ms(int milliseconds);      // keys stay waiting
  void idle_steps(std::int64_t steps);  // the pause of an empty counting loop of `steps` passes
  double timer_seconds();               // seconds since midnight, in hundredths
  float random_unit();                  // uniform on [0, 1); a fixed seed until seed_random
  void seed_random(double value);

  // ---- program starts ----
  // Ends this program and starts the named one in its place. On failure: the message,
  // "Hit any key to return to system", a key, and the end of the program (exit code 1).
  [[noreturn]] void run_program(const std::string& file_name, int location = 0);
  // Runs the line through the command interpreter and waits; its exit status is ignored.
  // If the interpreter cannot be started: the failure message, a key, the end.
  void run_command(const std::string& command_line, int location = 0);
  // Tells whether run_program could find the named program (the suite's menu asks before a start).
  bool program_exists(const std::string& file_name);
  // Ends the program with an exit code.
  [[noreturn]] void end_program(int code);
  // The running build's name ("relay1"), which builds of one program tell apart by.
  const std::string& module_name() const { return module_; }
  // What followed the program's name where it was started, the words joined by spaces.
  const std::string& command_line() const { return command_line_; }

  // ---- files kept for the user (through the host) ----
  // The text of the named file (a plain name, see kept_file_name), or nullopt: why is empty when
  // there is none yet, else it says why the file cannot be read.
  std::optional<std::string> read_kept_file(const std::string& name, std::string& why);
  // Adds a line (no line end in it) at the end of the file, keeping every line there; `text` gets
  // the whole file after. False with why when it cannot be read whole or written.
  bool append_kept_line(const std::string& name, const std::string& line, std::string& text,
                        std::string& why);
  // Replaces the file with the text; false with why when it cannot be written.
  bool write_kept_file(const std::string& name, const std::string& text, std::string& why);

  // ---- the numbers behind the picture ----
  // A program keeps a table of what it computes, for a spreadsheet: its columns once, then a row
  // for each value the picture shows, at the precision it was computed in. The display writes it
  // as CSV when the user asks (the script's numbers command). The table keeps its newest
  // numbers_table::capacity rows and counts those it dropped; columns that differ from the
  // table's start a new one, the same columns again keep its rows.
  //   m.numbers_columns({{"n", numbers_kind::whole}, {"x", numbers_kind::single}});
  //   m.numbers_row({n, x});
  void numbers_columns(std::initializer_list<numbers_column> columns);
  void numbers_row(std::initializer_list<double> values) { numbers_.add_row(values); }
  const numbers_table& numbers() const { return numbers_; }

  // ---- the pace ----
  // While an unpaced object lives, screen operations pass at full speed whatever the pace (see
  // pace.h): a program repaints what the screen already showed inside one (a picture drawn again
  // in a new view, a turned view, a fading trail, the status line) and draws what is new outside
  // it, so a slowed picture grows at the pace and never empties while it is drawn again. Scopes
  // nest; the pace's schedule goes on where it was once the last one ends.
  //   { const platform::machine::unpaced repaint(m); redraw_picture(); }
  class unpaced {
   public:
    explicit unpaced(machine& m) : m_(m) { ++m_.d_.unpaced; }
    ~unpaced() { --m_.d_.unpaced; }
    unpaced(const unpaced&) = delete;
    unpaced& operator=(const unpaced&) = delete;

   private:
    machine& m_;
  };

  // ---- graphics screen, as the text programs use it: the set new code uses ----
  void set_screen_mode(int mode);  // 9: 640 x 350 graphics, colour 15 on 0; 0: 80 x 25 text
  void set_view();                 // the whole screen
  void set_view(double x1, double y1, double x2, double y2, std::optional<int> fill = std::nullopt,
                std::optional<int> border = std::nullopt);  // inclusive corners, border outside
  void clear_view();                                        // the viewport's inside to colour 0
  void plot(double x, double y, std::optional<double> colour = std::nullopt);  // nearest pixel,
                                                                               // halves to even
  void draw_line(double x1, double y1, double x2, double y2,
                 std::optional<double> colour = std::nullopt, line_shape shape = line_shape::line);
  int point(double x, double y) const;  // the colour at a pixel of the viewport; -1 outside it

  // ---- graphics screen, as the drawing programs use it: new code takes draw_text_at only ----
  void open_graphics();   // 640 x 350, colour 15, the 8 x 8 font, the whole screen
  void close_graphics();  // back to the text screen
  void clear_graphics();  // the screen to colour 0
  void set_draw_colour(int index);
  void draw_rectangle(double x1, double y1, double x2, double y2);  // outline, drawing colour
  void draw_circle(double x, double y, double radius);  // r across; the vertical is scaled
  void draw_text_at(double x, double y,
                    std::string_view text);                // (x, y) top left, glyph pixels only
  void set_text_style(int font, int direction, int size);  // font 0, direction 0 across / 1 up
  void set_palette_entry(int index, int value);            // a 6-bit colour value for the index

  // The vertical radius of draw_circle per unit of horizontal radius: the screen is shown at 4:3.
  static constexpr double pixel_aspect = (4.0 / 640.0) / (3.0 / 350.0);

 private:
  struct state;
  void put_character(std::uint8_t c);
  void paint_cell(int row, int column);
  void new_line();
  void scroll_window();
  void fill_pixels(int x1, int y1, int x2, int y2, std::uint8_t colour);
  void set_pixel(int x, int y, int colour);               // clipped to the viewport
  void line_pixels(int a, int b, int c, int d, int ink);  // (a, b) to (c, d), both included
  void plot_guarded(double x, double y, std::optional<double> colour);  // every case of plot
  void view_changed();
  void changed() {
    ++changes_;
    // The program is the only writer of the counter, so a plain store is enough; where the clock
    // lets it, the store waits for a batch (an atomic store of shared memory is a full barrier in
    // some browsers' WebAssembly, a drawing loop's dearest step).
    if (!batch_changes_ || changes_ - published_ >= changes_per_publication) publish_changes();
  }
  void publish_changes() {
    published_ = changes_;
    vm_.change_counter.store(changes_, std::memory_order_release);
  }
  // The screen's count of changes as a poll reports it to the clock: published as soon as a poll
  // finds nothing drawn since the last one, so that whatever waits next sees all of it.
  std::uint32_t polled_changes() {
    if (changes_ != published_ && changes_ == polled_) publish_changes();
    polled_ = changes_;
    return changes_;
  }
  static constexpr std::uint32_t changes_per_publication = 64;
  // Every call that changes the screen passes here first; at full speed that is one comparison.
  void operation() {
    if (vm_.pace_rate.load(std::memory_order_relaxed) != 0 && d_.unpaced == 0) [[unlikely]]
      wait_for_pace();
  }
  void wait_for_pace();
  // The program waits of its own accord; with the pace on, the wait comes on top of it.
  template <typename wait>
  void own_wait(wait w);
  void require_graphics();
  [[noreturn]] void fail(start_error e, int operation, int location);
  std::string edit_line(std::size_t capacity, bool echo);
  bool ring_still_empty(std::uint32_t head) const;  // nothing came in since a poll found none
  void ring_found_empty(std::uint32_t head);
  void pass_over_mouse();                  // mouse events before the next key are dropped
  void serve_numbers();                    // writes the table where the display asked, and answers
  void keep_numbers(std::uint32_t asked);  // the table as CSV in memory, part by part
  bool numbers_part_taken(std::uint32_t part);  // false: the page did not take it in time
  // The prompt and its answer, asked again until `taken` accepts the typed line; "Redo from
  // start" on the next line, or at `redo_at` (row, column) with the prompt asked again in place.
  std::string ask(std::string_view prompt, std::size_t longest,
                  const std::function<bool(const std::string&)>& taken,
                  std::optional<std::pair<int, int>> redo_at = std::nullopt);

  // What plot's plain case reads: the viewport (screen pixels, inclusive; drawing is relative to
  // its top left) and the drawing colour.
  struct drawing {
    int view_x1 = 0, view_y1 = 0, view_x2 = screen_width - 1, view_y2 = screen_height - 1;
    unsigned view_width = screen_width - 1, view_height = screen_height - 1;  // x2 - x1, y2 - y1
    int draw_colour = 15;
    bool graphics_failed = false;  // open_graphics could not open the screen
    int unpaced = 0;               // unpaced scopes open: a repaint, at full speed
  };

  video_memory& vm_;
  clock& clock_;
  bool batch_changes_;
  std::uint32_t changes_, published_, polled_;  // the screen's changes: counted, published, polled
  host& host_;
  std::string module_;
  std::string command_line_;
  drawing d_;
  numbers_table numbers_;
  std::string numbers_text_;  // the part of the CSV the page is taking
  std::unique_ptr<state> s_;
};

// Inline, as the drawing loops call it for every point. The plain case, checked once: a point
// inside the viewport (a NaN or huge coordinate's flag from round_small is far outside it), a
// colour of 0..15, graphics open, full speed or a repaint (the pace's one comparison at full
// speed). Anything else, a point off the viewport too, takes the guarded way.
inline void machine::plot(double x, double y, std::optional<double> colour) {
  const auto px = static_cast<unsigned>(round_small(x)), py = static_cast<unsigned>(round_small(y));
  const int ink = colour ? round_small(*colour) : d_.draw_colour;
  if (px <= d_.view_width && py <= d_.view_height && static_cast<unsigned>(ink) <= 15 &&
      !d_.graphics_failed && (vm_.pace_rate.load(std::memory_order_relaxed) == 0 || d_.unpaced > 0))
      [[likely]] {
    vm_.pixels[py + static_cast<unsigned>(d_.view_y1)][px + static_cast<unsigned>(d_.view_x1)] =
        static_cast<std::uint8_t>(ink);
    changed();
    return;
  }
  plot_guarded(x, y, colour);
}

}  // namespace platform
