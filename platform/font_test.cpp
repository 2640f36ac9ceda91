#include "platform/font.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <set>

namespace {

// Bits of column `col` (0 leftmost) over all rows, row 0 in bit 0.
template <std::size_t H>
std::uint32_t column(const std::array<std::uint8_t, H>& glyph, int col) {
  std::uint32_t bits = 0;
  for (std::size_t row = 0; row < H; ++row)
    if (glyph[row] & (0x80 >> col)) bits |= 1u << row;
  return bits;
}

// Number of separate strokes in a line of pixels.
int runs(std::uint32_t bits) { return std::popcount(bits & ~(bits << 1)); }

// Arms of a box-drawing character: 0 none, 1 single, 2 double.
struct box_case {
  std::uint8_t code;
  int up, down, left, right;
};

constexpr box_case box_cases[] = {
    {179, 1, 1, 0, 0}, {180, 1, 1, 1, 0}, {181, 1, 1, 2, 0}, {182, 2, 2, 1, 0}, {183, 0, 2, 1, 0},
    {184, 0, 1, 2, 0}, {185, 2, 2, 2, 0}, {186, 2, 2, 0, 0}, {187, 0, 2, 2, 0}, {188, 2, 0, 2, 0},
    {189, 2, 0, 1, 0}, {190, 1, 0, 2, 0}, {191, 0, 1, 1, 0}, {192, 1, 0, 0, 1}, {193, 1, 0, 1, 1},
    {194, 0, 1, 1, 1}, {195, 1, 1, 0, 1}, {196, 0, 0, 1, 1}, {197, 1, 1, 1, 1}, {198, 1, 1, 0, 2},
    {199, 2, 2, 0, 1}, {200, 2, 0, 0, 2}, {201, 0, 2, 0, 2}, {202, 2, 0, 2, 2}, {203, 0, 2, 2, 2},
    {204, 2, 2, 0, 2}, {205, 0, 0, 2, 2}, {206, 2, 2, 2, 2}, {207, 1, 0, 2, 2}, {208, 2, 0, 1, 1},
    {209, 0, 1, 2, 2}, {210, 0, 2, 1, 1}, {211, 2, 0, 0, 1}, {212, 1, 0, 0, 2}, {213, 0, 1, 0, 2},
    {214, 0, 2, 0, 1}, {215, 2, 2, 1, 1}, {216, 1, 1, 2, 2}, {217, 1, 0, 1, 0}, {218, 0, 1, 0, 1},
};

// Box characters must join their neighbours seamlessly: each edge of the cell
// carries exactly the line of the matching arm, as drawn by the plain lines.
template <std::size_t H>
void check_box_edges(const std::array<std::array<std::uint8_t, H>, 256>& font) {
  const std::uint8_t vertical[] = {0, font[179][0], font[186][0]};
  const std::uint32_t horizontal[] = {0, column(font[196], 0), column(font[205], 0)};
  EXPECT_EQ(runs(vertical[1]), 1);
  EXPECT_EQ(runs(vertical[2]), 2);
  EXPECT_EQ(runs(horizontal[1]), 1);
  EXPECT_EQ(runs(horizontal[2]), 2);
  for (std::size_t row = 0; row < H; ++row) {
    EXPECT_EQ(font[186][row], vertical[2]) << "186 row " << row;
    EXPECT_EQ(font[205][row], (horizontal[2] >> row & 1) ? 0xFF : 0x00) << "205 row " << row;
  }
  for (const box_case& b : box_cases) {
    const auto& glyph = font[b.code];
    EXPECT_EQ(glyph[0], vertical[b.up]) << "top edge of " << int(b.code);
    EXPECT_EQ(glyph[H - 1], vertical[b.down]) << "bottom edge of " << int(b.code);
    EXPECT_EQ(column(glyph, 0), horizontal[b.left]) << "left edge of " << int(b.code);
    EXPECT_EQ(column(glyph, 7), horizontal[b.right]) << "right edge of " << int(b.code);
  }
}

TEST(font, box_drawing_meets_cell_edges) {
  check_box_edges(platform::font_8x14);
  check_box_edges(platform::font_8x8);
}

TEST(font, double_corners_have_two_lines_each_way) {
  // Outer and inner strokes of the double corners: two runs along each edge
  // they touch, and nothing on the edges they do not.
  for (std::uint8_t code : {201, 187, 200, 188}) {
    const auto& glyph = platform::font_8x14[code];
    const bool right = code == 201 || code == 200;
    const bool down = code == 201 || code == 187;
    EXPECT_EQ(runs(column(glyph, right ? 7 : 0)), 2) << int(code);
    EXPECT_EQ(column(glyph, right ? 0 : 7), 0u) << int(code);
    EXPECT_EQ(runs(glyph[down ? 13 : 0]), 2) << int(code);
    EXPECT_EQ(glyph[down ? 0 : 13], 0) << int(code);
  }
}

// Only the blank characters are blank, and no glyph is a copy of another, which
// is how a font shows a character it lacks by a stand-in.
template <std::size_t H>
void check_glyphs_distinct(const std::array<std::array<std::uint8_t, H>, 256>& font) {
  const std::array<std::uint8_t, H> blank{};
  std::set<std::array<std::uint8_t, H>> seen;
  for (int c = 0; c < 256; ++c) {
    const bool want_blank = c == 0x00 || c == ' ' || c == 0xFF;
    EXPECT_EQ(font[c] == blank, want_blank) << "character " << c;
    if (!want_blank) {
      EXPECT_TRUE(seen.insert(font[c]).second) << "character " << c << " repeats a glyph";
    }
  }
  for (int c : {int{'A'}, 246, 253}) EXPECT_NE(font[c], blank) << "character " << c;
}

TEST(font, glyphs_are_inked_and_distinct) {
  check_glyphs_distinct(platform::font_8x14);
  check_glyphs_distinct(platform::font_8x8);
}

TEST(cp437, round_trips_through_unicode) {
  for (int c = 0; c < 256; ++c) {
    const char32_t u = platform::unicode_from_cp437(static_cast<std::uint8_t>(c));
    EXPECT_EQ(platform::cp437_from_unicode(u), c) << "character " << c;
  }
  EXPECT_EQ(platform::unicode_from_cp437(0), U'\0');
}

TEST(cp437, maps_unicode) {
  for (char32_t c = 0x20; c < 0x7F; ++c) EXPECT_EQ(platform::cp437_from_unicode(c), int(c));
  const struct {
    char32_t unicode;
    int cp437;
  } cases[] = {
      {U'\u263A', 1},
      {U'\u25BC', 31},
      {U'\u2302', 127},
      {U'\u00C7', 128},
      {U'\u00E9', 130},
      {U'\u2591', 176},
      {U'\u2554', 201},
      {U'\u2550', 205},
      {U'\u2551', 186},
      {U'\u255D', 188},
      {U'\u2588', 219},
      {U'\u03B1', 224},
      {U'\u00DF', 225},
      {U'\u03B2', 225},
      {U'\u03C0', 227},
      {U'\u00F7', 246},
      {U'\u00B2', 253},
      {U'\u00A0', 255},
      {U'\n', -1},
      {U'\x1F', -1},
      {U'\x7F', -1},
      {U'\u20AC', -1},
      {U'\uFFFD', -1},
      {U'\U0010FFFF', -1},
      {char32_t{0x110000}, -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(platform::cp437_from_unicode(c.unicode), c.cp437)
        << "U+" << std::hex << std::uint32_t{c.unicode};
}

}  // namespace
