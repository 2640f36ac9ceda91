/*
 * Turns the screen back into text by comparing pixels with the font. In graphics mode a cell's
 * pixels become a bitmap, which is checked first against the character recorded for the cell and
 * then looked up among all glyphs; otherwise the recorded character is the answer. Rows are
 * gathered as code page 437 bytes and converted to UTF-8 at the end, so one shown character may
 * take up to three bytes.
 */
#include "platform/screen_reading.h"

#include <array>
#include <unordered_map>

#include "platform/font.h"

namespace platform {

namespace {

// The cell's pixels as a 14-row bitmap of "not colour `bg`".
std::array<std::uint8_t, cell_height> cell_bits(const video_memory& vm, int row, int column,
                                                std::uint8_t bg, bool& two_colours) {
  std::array<std::uint8_t, cell_height> bits{};
  const int y0 = (row - 1) * cell_height, x0 = (column - 1) * cell_width;
  // The first colour met that is not bg becomes the ink; a second such colour clears two_colours.
  int ink = -1;
  two_colours = true;
  for (int gy = 0; gy < cell_height; ++gy)
    for (int gx = 0; gx < cell_width; ++gx) {
      const std::uint8_t p = vm.pixels[y0 + gy][x0 + gx];
      if (p == bg) continue;
      if (ink < 0) ink = p;
      if (p != ink) two_colours = false;
      // The leftmost pixel is the top bit, as in the font's rows: gx 2 sets 0x20.
      bits[gy] |= static_cast<std::uint8_t>(0x80 >> gx);
    }
  return bits;
}

const std::unordered_map<std::string, std::uint8_t>& glyph_index() {
  // Built on the first call and kept until the program ends. The key is the glyph's 14 bytes as a
  // string.
  static const auto* index = [] {
    auto* m = new std::unordered_map<std::string, std::uint8_t>;
    // The lowest code wins, so plain letters beat look-alike symbols; 0 and 255 are blanks.
    for (int c = 254; c >= 1; --c) {
      const auto& g = font_8x14[static_cast<std::size_t>(c)];
      (*m)[std::string(g.begin(), g.end())] = static_cast<std::uint8_t>(c);
    }
    return m;
  }();
  return *index;
}

}  // namespace

std::uint8_t shown_character(const video_memory& vm, int row, int column) {
  const text_cell& cell = vm.text[row - 1][column - 1];
  if (vm.mode != 9) return cell.character;
  bool two_colours = false;
  const auto bits = cell_bits(vm, row, column, cell.background, two_colours);
  const auto& glyph = font_8x14[cell.character];
  if (bits == glyph) {
    // Still the character printed here, unless its ink has been painted over in another colour.
    bool same_ink = true;
    const int y0 = (row - 1) * cell_height, x0 = (column - 1) * cell_width;
    for (int gy = 0; gy < cell_height && same_ink; ++gy)
      for (int gx = 0; gx < cell_width; ++gx)
        if ((glyph[gy] & (0x80 >> gx)) && vm.pixels[y0 + gy][x0 + gx] != cell.foreground) {
          same_ink = false;
          break;
        }
    // A glyph in one colour throughout passes, even if that colour is not the cell's foreground; a
    // mix of inks goes on and ends as a space below.
    if (same_ink || two_colours) return cell.character;
  }
  if (bits == std::array<std::uint8_t, cell_height>{}) return ' ';
  if (!two_colours) return ' ';
  const auto found = glyph_index().find(std::string(bits.begin(), bits.end()));
  return found == glyph_index().end() ? ' ' : found->second;
}

std::string utf8_from_cp437(std::string_view text) {
  std::string out;
  for (char ch : text) {
    char32_t u = unicode_from_cp437(static_cast<std::uint8_t>(ch));
    if (u == 0) u = ' ';
    // The code point's size picks the length: U+00E9 becomes C3 A9, and U+2588 becomes E2 96 88.
    if (u < 0x80) {
      out.push_back(static_cast<char>(u));
    } else if (u < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (u >> 6)));
      out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xE0 | (u >> 12)));
      out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    }
  }
  return out;
}

std::string cp437_from_utf8(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    char32_t u = b;
    // n is how many bytes this character uses up; it stays 1 for ASCII and for a byte that starts
    // no sequence.
    std::size_t n = 1;
    if (b >= 0xF0 && i + 3 < text.size() + 0) {
      u = ((b & 0x07u) << 18) | ((static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 12) |
          ((static_cast<unsigned char>(text[i + 2]) & 0x3Fu) << 6) |
          (static_cast<unsigned char>(text[i + 3]) & 0x3Fu);
      n = 4;
    } else if (b >= 0xE0 && i + 2 < text.size()) {
      u = ((b & 0x0Fu) << 12) | ((static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 6) |
          (static_cast<unsigned char>(text[i + 2]) & 0x3Fu);
      n = 3;
    } else if (b >= 0xC0 && i + 1 < text.size()) {
      u = ((b & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
      n = 2;
    } else if (b >= 0x80) {
      // Reached by a stray continuation byte, or by a lead byte that ends the text.
      u = '?';
    }
    i += n;
    // ASCII skips the table; a negative result means the code page lacks the character.
    const int c = u < 0x80 ? static_cast<int>(u) : cp437_from_unicode(u);
    out.push_back(c < 0 ? '?' : static_cast<char>(c));
  }
  return out;
}

std::string row_text(const video_memory& vm, int row) {
  std::string cp437;
  for (int column = 1; column <= text_columns; ++column)
    cp437.push_back(static_cast<char>(shown_character(vm, row, column)));
  return utf8_from_cp437(cp437);
}

std::string screen_text(const video_memory& vm) {
  std::string out;
  for (int row = 1; row <= text_rows; ++row) out += row_text(vm, row) + "\n";
  return out;
}

}  // namespace platform
