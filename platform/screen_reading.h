#pragma once
// Reading the screen back as text, for tests, scripts and screenshots of text.

#include <cstdint>
#include <string>

#include "platform/video_memory.h"

namespace platform {

// The code page 437 character that the cell (row, column) shows. In text mode that is the cell's
// character; in graphics mode the character printed there only while its pixels still show it
// (a cleared cell is a space; a cell drawn over reads as the character whose glyph it now shows,
// or a space when it shows none).
std::uint8_t shown_character(const video_memory& vm, int row, int column);

// The 80 characters a row shows, as UTF-8.
std::string row_text(const video_memory& vm, int row);

// The whole screen, 25 lines of UTF-8 each ended by a line feed.
std::string screen_text(const video_memory& vm);

// A code page 437 string as UTF-8, and UTF-8 as code page 437 (characters it lacks become '?').
std::string utf8_from_cp437(std::string_view text);
std::string cp437_from_utf8(std::string_view text);

}  // namespace platform
