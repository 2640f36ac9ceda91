// The text screen, in both modes: cursor, colours, printing, scrolling, the text window.

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/font.h"
#include "platform/machine.h"
#include "platform/machine_state.h"

namespace platform {

// An argument left out keeps its present value, and one out of range moves to the nearest edge:
// row 30 becomes 25. The limits are those of the screen and not of the text window, so a program
// can still write outside the window.
void machine::set_cursor(std::optional<int> row, std::optional<int> column,
                         std::optional<int> visible) {
  if (row) vm_.cursor_row = static_cast<std::uint8_t>(std::clamp(*row, 1, text_rows));
  if (column) vm_.cursor_column = static_cast<std::uint8_t>(std::clamp(*column, 1, text_columns));
  if (visible) vm_.cursor_visible = *visible != 0 ? 1 : 0;
  changed();
}

int machine::cursor_row() const { return vm_.cursor_row; }
// The stored column is 81 while a wrap is owed; callers are told 80.
int machine::cursor_column() const { return std::min<int>(vm_.cursor_column, text_columns); }

void machine::set_colours(std::optional<int> foreground, std::optional<int> background) {
  if (foreground) {
    s_->foreground = std::clamp(*foreground, 0, 15);
    // Printing and drawing share the foreground, so shapes drawn without a colour follow it.
    d_.draw_colour = s_->foreground;
  }
  if (background) {
    s_->background = std::clamp(*background, 0, 15);
    if (vm_.mode == graphics_mode) {
      // In graphics mode the background colour is what index 0 shows.
      vm_.palette[0] = standard_palette[s_->background];
      changed();
    }
  }
}

namespace {
// For each glyph row byte, the eight pixels as a mask of 0xFF bytes, leftmost pixel first.
const std::array<std::uint64_t, 256>& glyph_row_masks() {
  static const std::array<std::uint64_t, 256> masks = [] {
    std::array<std::uint64_t, 256> m{};
    for (int bits = 0; bits < 256; ++bits) {
      std::uint8_t bytes[8];
      for (int gx = 0; gx < 8; ++gx) bytes[gx] = (bits & (0x80 >> gx)) ? 0xFF : 0x00;
      // Copying bytes keeps the leftmost pixel first in memory whatever the byte order of the
      // processor, which shifting bits into the integer would not.
      std::memcpy(&m[static_cast<std::size_t>(bits)], bytes, 8);
    }
    return m;
  }();
  return masks;
}
}  // namespace

// Redraws one cell from its stored character and colours, eight pixels at a time. Row and column
// count from 1 and must be on the screen, as nothing is checked here.
void machine::paint_cell(int row, int column) {
  const text_cell& cell = vm_.text[row - 1][column - 1];
  const auto& glyph = font_8x14[cell.character];
  const auto& masks = glyph_row_masks();
  // The multiplication copies the colour into all eight bytes: 14 becomes 0x0E in each. The mask
  // then picks ink or paper for each pixel.
  const std::uint64_t ink = 0x0101010101010101ull * cell.foreground;
  const std::uint64_t paper = 0x0101010101010101ull * cell.background;
  const int y0 = (row - 1) * cell_height, x0 = (column - 1) * cell_width;
  for (int gy = 0; gy < cell_height; ++gy) {
    const std::uint64_t mask = masks[glyph[static_cast<std::size_t>(gy)]];
    const std::uint64_t line = (ink & mask) | (paper & ~mask);
    std::memcpy(&vm_.pixels[y0 + gy][x0], &line, 8);
  }
}

void machine::put_character(std::uint8_t c) {
  if (vm_.cursor_column > text_columns) new_line();  // the wrap owed by the previous character
  const int row = vm_.cursor_row, column = vm_.cursor_column;
  text_cell& cell = vm_.text[row - 1][column - 1];
  cell.character = c;
  cell.foreground = static_cast<std::uint8_t>(s_->foreground);
  // A character in graphics mode paints its cell on background 0.
  cell.background = static_cast<std::uint8_t>(vm_.mode == graphics_mode ? 0 : s_->background);
  paint_cell(row, column);
  // Past column 80 the cursor waits: the wrap (and any scroll) happens only if more follows,
  // so filling column 80 of row 25 does not scroll the screen.
  vm_.cursor_column = static_cast<std::uint8_t>(column + 1);
}

// Setting the column to 1 also cancels an owed wrap, so a line end after a full row moves one row
// only. From below the window, such as row 25 with a window of 1 to 24, it scrolls the window and
// goes to its last row.
void machine::new_line() {
  vm_.cursor_column = 1;
  if (vm_.cursor_row < s_->window_bottom) {
    ++vm_.cursor_row;
  } else {
    scroll_window();
    vm_.cursor_row = static_cast<std::uint8_t>(s_->window_bottom);
  }
}

// Moves cells and pixels up together so that they keep matching, then blanks the bottom row. The
// ranges overlap, hence memmove; a window of one row has nothing to move and is only blanked.
void machine::scroll_window() {
  const int top = s_->window_top, bottom = s_->window_bottom;
  if (bottom > top) {
    std::memmove(&vm_.text[top - 1][0], &vm_.text[top][0],
                 sizeof(text_cell) * text_columns * static_cast<std::size_t>(bottom - top));
    std::memmove(&vm_.pixels[(top - 1) * cell_height][0], &vm_.pixels[top * cell_height][0],
                 static_cast<std::size_t>(screen_width) * cell_height *
                     static_cast<std::size_t>(bottom - top));
  }
  const auto bg = static_cast<std::uint8_t>(vm_.mode == graphics_mode ? 0 : s_->background);
  for (auto& cell : vm_.text[bottom - 1])
    cell = {' ', static_cast<std::uint8_t>(s_->foreground), bg};
  std::memset(&vm_.pixels[(bottom - 1) * cell_height][0], bg,
              static_cast<std::size_t>(screen_width) * cell_height);
}

void machine::print_text(std::string_view text, line_end how) {
  operation();
  for (char ch : text) {
    const auto c = static_cast<std::uint8_t>(ch);
    // The bell is counted and takes no cell, so it does not trigger an owed wrap either.
    if (c == 7) {
      vm_.bell_counter.fetch_add(1, std::memory_order_relaxed);
      continue;
    }
    put_character(c);
  }
  switch (how) {
    case line_end::end_line:
      new_line();
      break;
    case line_end::stay:
      break;
    case line_end::next_zone: {
      const int column = vm_.cursor_column;
      // Zones start in columns 1, 15, 29, 43, 57 and 71. From column 6 the next is (5 / 14 + 1) *
      // 14 + 1 = 15; from column 71 on it would be 85, so a new line begins instead.
      const int next = ((column - 1) / 14 + 1) * 14 + 1;
      if (next > 71)
        new_line();
      else
        vm_.cursor_column = static_cast<std::uint8_t>(next);
      break;
    }
  }
  changed();
}

void machine::clear_screen() {
  operation();
  // With a view smaller than the screen only its pixels are cleared, and the stored text cells
  // stay as they are. Otherwise all cells and pixels go, including rows outside the text window.
  if (vm_.mode == graphics_mode &&
      !(d_.view_x1 == 0 && d_.view_y1 == 0 && d_.view_x2 == screen_width - 1 &&
        d_.view_y2 == screen_height - 1)) {
    fill_pixels(d_.view_x1, d_.view_y1, d_.view_x2, d_.view_y2, 0);
  } else {
    const auto bg = static_cast<std::uint8_t>(vm_.mode == graphics_mode ? 0 : s_->background);
    for (auto& row : vm_.text)
      for (auto& cell : row) cell = {' ', static_cast<std::uint8_t>(s_->foreground), bg};
    std::memset(vm_.pixels, bg, sizeof vm_.pixels);
  }
  vm_.cursor_row = static_cast<std::uint8_t>(s_->window_top);
  vm_.cursor_column = 1;
  changed();
}

void machine::set_text_window(int top, int bottom) {
  top = std::clamp(top, 1, text_rows);
  // The top is limited first because it serves as the lower limit here. A bottom above it is
  // raised to it, so 10 and 5 give a window of row 10 alone.
  bottom = std::clamp(bottom, top, text_rows);
  s_->window_top = top;
  s_->window_bottom = bottom;
  vm_.cursor_row = static_cast<std::uint8_t>(top);
  vm_.cursor_column = 1;
  changed();
}

}  // namespace platform
