#pragma once
#include <array>
#include <cstdint>
namespace platform {
// Code page 437 glyphs, one byte a pixel row, most significant bit leftmost.
extern const std::array<std::array<std::uint8_t, 14>, 256> font_8x14;  // text cells
extern const std::array<std::array<std::uint8_t, 8>, 256> font_8x8;    // draw_text_at
// The code page 437 character for a Unicode code point, or -1 when it has none.
// U+0000 gives 0 (the blank cell); the other C0 controls and U+007F give -1,
// because 0x01-0x1F and 0x7F show the symbols unicode_from_cp437 names.
int cp437_from_unicode(char32_t c);
// The Unicode code point that a code page 437 character shows (U+0000 for 0).
char32_t unicode_from_cp437(std::uint8_t c);
}  // namespace platform
