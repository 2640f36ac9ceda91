#pragma once
// What the map's own files share and no caller needs: where the bottom rows lie, a pixel's place
// in the kept picture, and the decimals a view tells apart.

#include <cmath>
#include <cstddef>

#include "mm/mm.h"
#include "platform/convert.h"

namespace mm {

// The status line and the messages take text row 25, the screen's last 14 pixel rows.
inline constexpr int bottom_line_top = (platform::text_rows - 1) * platform::cell_height;
// The iterations are asked on rows 24 and 25, a little console of its own.
inline constexpr int prompt_top = (platform::text_rows - 2) * platform::cell_height;

// A pixel's place in the picture and the counts, 640 a row.
inline constexpr std::size_t at(int x, int y) {
  return static_cast<std::size_t>(y) * platform::screen_width + static_cast<std::size_t>(x);
}

// As many decimals as tell the pixels of a view apart: the last digit is finer than one pixel.
inline int decimals_for(const view& v) {
  const double pixel = v.width / platform::screen_width;
  return static_cast<int>(platform::floor_clamped(std::ceil(-std::log10(pixel)), 3, 16));
}

}  // namespace mm
