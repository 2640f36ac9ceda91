#pragma once
// Screen routines shared by the programs: frames, panels, the "<Enter>" cue and credit screens.

#include <cstdint>
#include <string>

#include "platform/machine.h"

namespace shared {

// A double-line box with corners (top, left) and (bottom, right), in the current colours. Nothing
// is printed with a line end, so a frame round the whole screen does not scroll it.
void draw_frame(platform::machine& m, const std::int16_t& top, const std::int16_t& left,
                const std::int16_t& bottom, const std::int16_t& right);

// A block of `width` columns in background `colour` with a black drop shadow. The caller's row
// advances to row + height - 1 (callers pass a copy). The background is left at 0.
void draw_panel(platform::machine& m, float& row, float column, float width, float height,
                float colour);

// "<Enter>" at row 24, column 65 on the given background; waits for Enter or Esc, then erases it.
void wait_enter(platform::machine& m, float background);

// Which lines the credit screen shows below the suite's name.
enum class credit_lines { without_last_line, with_last_line };

// The credit screen shown before a program starts the menu again: returns after Q, Enter or Esc
// with the screen cleared to blue.
void show_credits(platform::machine& m, credit_lines lines);

// The title and credit screen of the drawing programs; returns after Enter, colours 0 on 7.
void show_source_credits(platform::machine& m, const std::string& title, int title_column,
                         int detail_column);

}  // namespace shared
