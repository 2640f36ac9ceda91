#include "shared/screens.h"

#include <algorithm>
#include <vector>

#include "platform/convert.h"
#include "shared/pages.h"

namespace shared {

using platform::end_line;
using platform::stay;

namespace {
// Double-line box characters of code page 437. Their codes are above 127, outside the range of a
// signed char.
constexpr char top_left = static_cast<char>(201), top_right = static_cast<char>(187),
               bottom_left = static_cast<char>(200), bottom_right = static_cast<char>(188),
               vertical = static_cast<char>(186), horizontal = static_cast<char>(205);

// A negative count gives an empty string; without the max the cast would turn it into a huge size
// and the constructor would throw.
std::string run_of(char c, int n) {
  return std::string(static_cast<std::size_t>(std::max(n, 0)), c);
}
}  // namespace

void draw_frame(platform::machine& m, const std::int16_t& top, const std::int16_t& left,
                const std::int16_t& bottom, const std::int16_t& right) {
  m.set_cursor(top, left);
  m.print_text(top_left, stay);
  m.set_cursor(top, left + 1);
  // The run is one longer than the gap and reaches the right column, so the corner must be printed
  // after it. With left 10 and right 14 it fills columns 11 to 14, then the corner replaces the
  // one at 14.
  m.print_text(run_of(horizontal, right - left), stay);
  m.set_cursor(top, right);
  m.print_text(top_right, stay);
  // When bottom is top + 1 the loop does not run and the box is just its two lines.
  for (int r = top + 1; r <= bottom - 1; ++r) {
    m.set_cursor(r, left);
    m.print_text(vertical, stay);
    m.set_cursor(r, right);
    m.print_text(vertical, stay);
  }
  m.set_cursor(bottom, left);
  m.print_text(bottom_left, stay);
  m.set_cursor(bottom, left + 1);
  m.print_text(run_of(horizontal, right - left), stay);
  m.set_cursor(bottom, right);
  m.print_text(bottom_right, stay);
}

// Prints one row without shadow, height - 2 rows with a shadow cell, and the shadow row. From row
// 2 with height 23 these are row 2, rows 3 to 23 and row 24. A height below 3 still prints the
// first row and the shadow row.
void draw_panel(platform::machine& m, int row, int column, int width, int height, int colour) {
  const std::string bar = run_of(' ', std::clamp(width, 0, 79));
  const int c = std::clamp(colour, 0, 15);
  m.set_colours(std::nullopt, c);
  m.set_cursor(row, column);
  m.print_text(bar, end_line);
  ++row;
  for (int counter = 2; counter <= height - 1; ++counter) {
    // Needed on each pass, because the shadow cell of the pass before left the background at 0.
    m.set_colours(std::nullopt, c);
    m.set_cursor(row, column);
    m.print_text(bar, end_line);
    m.set_colours(std::nullopt, 0);
    m.set_cursor(row, column + width);
    m.print_text(" ", end_line);
    ++row;
  }
  m.set_colours(std::nullopt, 0);
  m.set_cursor(row, column + 1);
  m.print_text(bar, stay);
}

void draw_title_screen(platform::machine& m, const title_layout& layout,
                       std::span<const text_line> heading, std::span<const text_line> lines) {
  using platform::colour::blue, platform::colour::cyan, platform::colour::light_grey;
  m.set_colours(std::nullopt, light_grey);
  m.clear_screen();
  draw_panel(m, 2, layout.panel_column, layout.panel_width, 23, blue);
  // Painted over the blue panel, so it has to come second. With banner_row 3 and banner_height 6
  // it is cyan on rows 3 to 7, with its shadow on row 8.
  draw_panel(m, layout.banner_row, 10, 60, layout.banner_height, cyan);
  print_lines(m, heading, cyan);
  print_lines(m, lines, blue);
}

std::string ask_title_key(platform::machine& m, std::initializer_list<std::string_view> keys) {
  // Row 24 is the shadow row of the title panel, so the cue on black blends into it.
  m.set_colours(platform::colour::light_grey, platform::colour::black);
  // The cursor is still hidden on return; a caller that wants it has to turn it on.
  m.set_cursor(std::nullopt, std::nullopt, 0);
  show_cue(m, 24, 65);
  return wait_for_keys(m, keys);
}

std::string title_screen(platform::machine& m, const title_layout& layout,
                         std::span<const text_line> heading, std::span<const text_line> lines,
                         std::initializer_list<std::string_view> keys) {
  draw_title_screen(m, layout, heading, lines);
  return ask_title_key(m, keys);
}

void wait_enter(platform::machine& m, float background) {
  m.set_cursor(24, 65, 0);
  m.set_colours(7, platform::to_colour(background));
  m.print_text("<Enter>", stay);
  for (;;) {
    const std::string key = m.poll_key();
    if (key == platform::keys::enter_key || key == platform::keys::escape_key) break;
  }
  // The cursor is turned on whatever its state was before the call. The seven spaces below match
  // the length of the cue and take the background set at the start.
  m.set_cursor(std::nullopt, std::nullopt, 1);
  m.set_cursor(24, 65);
  m.print_text("       ", stay);
}

void show_credits(platform::machine& m, credit_lines lines,
                  std::span<const std::string_view> keeping) {
  m.set_colours(7, 1);
  m.clear_screen();
  draw_panel(m, 6, 32, 42, 17, 7);
  m.set_colours(0, 7);
  // What this software is, in the panel's lines below its name.
  std::vector<std::string_view> text = {
      "chaoslab",
      "Small programs about chaos and",
      "fractals, made for the classroom.",
  };
  if (keeping.empty()) {
    text.insert(text.end(),
                {"Every picture is computed as you", "watch; nothing is read or saved."});
  } else {
    text.insert(text.end(), keeping.begin(), keeping.end());
  }
  text.emplace_back("See the README for how to run it.");
  if (lines == credit_lines::with_last_line) text.emplace_back("Thank you for exploring chaos!");
  // Seven lines start at row 13; more start higher, so the panel keeps its margin below them.
  const int first_row = 13 - std::max(0, static_cast<int>(text.size()) - 7);
  for (std::size_t i = 0; i < text.size(); ++i) {
    m.set_cursor(first_row + static_cast<int>(i), 40);
    m.print_text(text[i], end_line);
  }
  m.set_cursor(22, 65, 0);
  m.set_colours(7, 0);
  m.print_text("<Enter>", stay);
  // The key's place in " Q\r\x1b" must be 2 or more: the leading space keeps "" and Space out.
  const std::string accepted = std::string(" Q\r\x1b");
  for (;;) {
    const std::string key = platform::upper(m.poll_key());
    if (key.size() == 1 && accepted.find(key) != std::string::npos && accepted.find(key) >= 1)
      break;
  }
  m.set_colours(7, 1);
  m.clear_screen();
}

void leave_to_menu(platform::machine& m, credit_lines lines) {
  m.set_screen_mode(platform::text_mode);
  show_credits(m, lines);
  m.run_program("menu.exe");
}

void show_source_credits(platform::machine& m, const std::string& title, int title_column,
                         int detail_column) {
  m.set_colours(1, 7);
  m.clear_screen();
  draw_panel(m, 3, 12, 55, 6, 1);
  m.set_cursor(5, title_column);
  // Sets background 1 again after draw_panel, so that the title stands on the panel, which covers
  // rows 3 to 7.
  m.set_colours(15, 1);
  m.print_text(title, end_line);
  const text_line lines[] = {
      {11, 15, 0, "This program is part of chaoslab, a suite of teaching"},
      {13, 15, 0, "programs about chaos and fractals."},
      {14, detail_column, 0, "It was written anew for this suite from a description of"},
      {15, detail_column, 0, "what the program shows and does."},
      {16, detail_column, 0, "Everything it draws is computed while you watch;"},
      {17, detail_column, 0, "it reads no files and stores nothing."},
      {18, detail_column, 0, "It needs only the keyboard and the screen."},
      {19, detail_column, 0, "Esc ends it, back to where it was started."},
      {21, 15, 0, "Free to use for teaching and learning.", stay},
      {23, 15, 0, "Modified by: the chaoslab developers", stay},
      {24, 70, 0, "<Enter>", stay},
  };
  // The cue must stay last in the table and end with `stay`: that leaves the cursor at column 77,
  // where read_line echoes what is typed, in the colours of this last line.
  print_lines(m, lines, 7);
  m.read_line();
}

}  // namespace shared
