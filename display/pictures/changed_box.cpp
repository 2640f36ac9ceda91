#include "display/pictures/changed_box.h"

#include <algorithm>
#include <cstddef>

#include "platform/video_memory.h"

namespace display {

namespace {

using platform::screen_height;
using platform::screen_width;

template <class Pixel>
bool box_of_differences(const Pixel* a, const Pixel* b, int& x0, int& y0, int& x1, int& y1) {
  x0 = screen_width;
  y0 = screen_height;
  x1 = -1;
  y1 = -1;
  for (int y = 0; y < screen_height; ++y) {
    const Pixel* ra = a + static_cast<std::size_t>(y) * screen_width;
    const Pixel* rb = b + static_cast<std::size_t>(y) * screen_width;
    if (std::equal(ra, ra + screen_width, rb)) continue;
    int left = 0, right = screen_width - 1;
    while (ra[left] == rb[left]) ++left;
    while (ra[right] == rb[right]) --right;
    x0 = std::min(x0, left);
    x1 = std::max(x1, right);
    y0 = std::min(y0, y);
    y1 = y;
  }
  return y1 >= 0;
}

}  // namespace

bool changed_box(const std::uint32_t* a, const std::uint32_t* b, int& x0, int& y0, int& x1,
                 int& y1) {
  return box_of_differences(a, b, x0, y0, x1, y1);
}

bool changed_box(const std::uint8_t* a, const std::uint8_t* b, int& x0, int& y0, int& x1, int& y1) {
  return box_of_differences(a, b, x0, y0, x1, y1);
}

}  // namespace display
