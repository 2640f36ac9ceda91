#pragma once
// The words text pages are made of: lines of text at their places, pages printed from tables of
// them, the page number and cue of a footer, labels with a hot letter, and the wait for one of a
// few keys. Title, help and explanation pages of every program are built from these.

#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/machine.h"

namespace shared {

// A line of a page: where it starts, its colour, its words and how it ends.
struct text_line {
  int row, column, colour;
  std::string_view text;
  platform::line_end how = platform::end_line;
};

// Prints the text at (row, column) in the current colours.
void print_at(platform::machine& m, int row, int column, std::string_view text,
              platform::line_end how = platform::end_line);

// Prints every line at its place, in its colour on the background (none: the current one; in
// graphics mode a background colour would recolour the whole screen).
void print_lines(platform::machine& m, std::span<const text_line> lines,
                 std::optional<int> background);

// Light grey on blue, a clear screen, a double frame round it, then the lines: an explanation
// page, short of its footer.
void show_framed_page(platform::machine& m, std::span<const text_line> lines);

// An explanation page's number, "(2 of 3)", at row 24, column 3 in light blue on the background;
// leaves the colours light grey on the background.
void show_page_number(platform::machine& m, int page, int pages, int background);

// The footer of an explanation page on blue: its number at row 24 and the "<Enter>" cue at row 25,
// `cue_column`; then waits for Space, Enter or Esc, any of which turns the page.
void page_footer(platform::machine& m, int page, int pages, int cue_column);

// Explanation pages shown in turn, each framed (show_framed_page) with its footer (page_footer):
// "(1 of 3)" and the "<Enter>" cue at `cue_column`; Space, Enter or Esc turns every page.
void show_pages(platform::machine& m, std::initializer_list<std::span<const text_line>> pages,
                int cue_column = 70);

// The cue of a screen ("<Enter>") at (row, column) in the current colours, without a line end,
// and its erasure with as many spaces.
void show_cue(platform::machine& m, int row, int column, std::string_view cue = "<Enter>");
void erase_cue(platform::machine& m, int row, int column, std::string_view cue = "<Enter>");

// A label whose key letter stands out: the character at `hot` in white, the rest light grey,
// all on the background.
void print_hot_label(platform::machine& m, int row, int column, std::string_view text, int hot,
                     int background, platform::line_end how = platform::end_line);

// Polls the keyboard until the key, in upper case, is one of `keys` ("Q", the Enter key), and
// returns it in upper case. Other keys are dropped.
std::string wait_for_keys(platform::machine& m, std::initializer_list<std::string_view> keys);

}  // namespace shared
