#pragma once
// Screen routines shared by the programs: frames, panels, title screens, the "<Enter>" cue and
// credit screens.

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "platform/machine.h"
#include "shared/pages.h"

namespace shared {

// A double-line box with corners (top, left) and (bottom, right), in the current colours. Nothing
// is printed with a line end, so a frame round the whole screen does not scroll it.
void draw_frame(platform::machine& m, const std::int16_t& top, const std::int16_t& left,
                const std::int16_t& bottom, const std::int16_t& right);

// A block of `width` columns (at most 79) in background `colour` from `row` down, its last row a
// black drop shadow one column to the right, as is the column right of every row but the first;
// `height` rows in all. The background is left at 0.
void draw_panel(platform::machine& m, int row, int column, int width, int height, int colour);

// Where the panels of a title screen in the house style stand: the blue panel from row 2 to 23
// (its shadow on row 24) at `panel_column`, `panel_width` wide, and the cyan banner for the
// heading inside it, from `banner_row`, `banner_height` rows high (with its shadow), columns 10
// to 69. A heading of one line has a banner of 4 rows, of two lines one of 6.
struct title_layout {
  int panel_column = 5;
  int panel_width = 70;
  int banner_row = 3;
  int banner_height = 6;
};

// A title screen in the house style, in text mode: light grey round the panels, the heading in
// white on the cyan banner, the lines on the blue panel in their colours. Leaves the colours
// as the last line set them.
void draw_title_screen(platform::machine& m, const title_layout& layout,
                       std::span<const text_line> heading, std::span<const text_line> lines = {});

// The title screen's question: "<Enter>" at row 24, column 65 in light grey on black with the
// cursor hidden, then the wait for one of `keys`, returned in upper case.
std::string ask_title_key(platform::machine& m, std::initializer_list<std::string_view> keys);

// The whole title screen: drawn, then asked; returns the key.
std::string title_screen(platform::machine& m, const title_layout& layout,
                         std::span<const text_line> heading, std::span<const text_line> lines,
                         std::initializer_list<std::string_view> keys);

// "<Enter>" at row 24, column 65 on the given background; waits for Enter or Esc, then erases it.
void wait_enter(platform::machine& m, float background);

// Which lines the credit screen shows below the suite's name.
enum class credit_lines { without_last_line, with_last_line };

// The credit screen shown before a program starts the menu again: returns after Q, Enter or Esc
// with the screen cleared to blue. A program that keeps files for its user says what it keeps in
// `keeping` (lines of at most 33 characters), in place of "nothing is read or saved".
void show_credits(platform::machine& m, credit_lines lines,
                  std::span<const std::string_view> keeping = {});

// The way back to the suite's menu at a program's end: text mode, the credit screen, then the
// menu started in the program's place.
[[noreturn]] void leave_to_menu(platform::machine& m, credit_lines lines);

// The title and credit screen of the drawing programs; returns after Enter, colours 0 on 7.
void show_source_credits(platform::machine& m, const std::string& title, int title_column,
                         int detail_column);

}  // namespace shared
