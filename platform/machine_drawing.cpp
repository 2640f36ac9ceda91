// The graphics screen as the drawing programs use it: opening and closing it, the drawing colour,
// rectangles, circles, text in the 8 x 8 font, the palette.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/convert.h"
#include "platform/font.h"
#include "platform/machine.h"
#include "platform/machine_state.h"

namespace platform {

// Opens and closes the graphics screen and paints shapes and text on it in the current drawing
// colour. Circles and text set pixels through set_pixel, so they are placed relative to the
// viewport and clipped to it; rectangles go through draw_line. Drawing starts with
// require_graphics, which ends the program after a failed opening, and finishes with changed once
// the pixels are set.
void machine::open_graphics() {
  if (vm_.graphics_available == 0) {
    d_.graphics_failed = true;  // reported by the next graphics operation
    return;
  }
  d_.graphics_failed = false;
  if (vm_.mode != graphics_mode) {
    set_screen_mode(graphics_mode);
  } else {
    // The mode is already right, so set_screen_mode would return early and leave the old view and
    // picture.
    set_view();
    clear_graphics();
  }
  std::memcpy(vm_.palette, standard_palette, sizeof vm_.palette);
  d_.draw_colour = 15;
  s_->text_direction = 0;
  changed();
}

void machine::close_graphics() {
  // Forgets a failed opening that no operation has met yet, so it is not reported after the close.
  d_.graphics_failed = false;
  set_screen_mode(text_mode);
}

void machine::clear_graphics() {
  require_graphics();
  operation();
  // The whole screen goes, whatever the viewport; clear_view keeps to the view.
  std::memset(vm_.pixels, 0, sizeof vm_.pixels);
  for (auto& row : vm_.text)
    for (auto& cell : row) cell = {' ', static_cast<std::uint8_t>(s_->foreground), 0};
  changed();
}

void machine::set_draw_colour(int index) {
  require_graphics();
  d_.draw_colour = std::clamp(index, 0, 15);
}

void machine::draw_rectangle(double x1, double y1, double x2, double y2) {
  draw_line(x1, y1, x2, y2, std::nullopt, line_shape::box);
}

void machine::draw_circle(double x, double y, double radius) {
  require_graphics();
  operation();
  int cx = 0, cy = 0;
  if (!to_pixel(x, cx) || !to_pixel(y, cy) || std::isnan(radius)) return;
  // The sign is dropped, so -10 draws the same circle as 10. Only the vertical radius takes
  // pixel_aspect.
  const long long rx = round_half_away(std::fabs(radius), 0, pixel_limit);
  const long long ry = round_half_away(std::fabs(radius) * pixel_aspect, 0, pixel_limit);
  const int ink = d_.draw_colour;
  // Mirrors one point into the four quarters. The sums can pass pixel_limit, so they are tested as
  // long long before they are narrowed.
  auto four = [&](long long px, long long py) {
    for (long long sx : {cx + px, cx - px})
      for (long long sy : {cy + py, cy - py})
        if (sx >= -pixel_limit && sx <= pixel_limit && sy >= -pixel_limit && sy <= pixel_limit)
          set_pixel(static_cast<int>(sx), static_cast<int>(sy), ink);
  };
  // A flat ellipse is a straight line: with ry 0 the loops below would set only the centre.
  if (rx == 0 || ry == 0) {
    const auto clip = [](long long v) {
      return static_cast<int>(std::clamp<long long>(v, -pixel_limit, pixel_limit));
    };
    line_pixels(clip(cx - rx), clip(cy - ry), clip(cx + rx), clip(cy + ry), ink);
    changed();
    return;
  }
  // Midpoint ellipse, in two regions; doubles keep the large products exact enough.
  const double a2 = static_cast<double>(rx) * rx, b2 = static_cast<double>(ry) * ry;
  long long px = 0, py = ry;
  // The sign of d1 tells whether the next column keeps its row. With rx = ry = 4 it starts at 16 -
  // 64 + 4 = -44, and this region sets (0,4), (1,4) and (2,3).
  double d1 = b2 - a2 * ry + 0.25 * a2;
  while (b2 * px < a2 * py) {
    four(px, py);
    if (d1 < 0) {
      d1 += b2 * (2 * px + 3);
    } else {
      d1 += b2 * (2 * px + 3) + a2 * (-2 * py + 2);
      --py;
    }
    ++px;
  }
  // From here each step goes down one row and px moves out only when d2 is not positive. The same
  // circle goes on with (3,3), (3,2), (4,1) and (4,0).
  double d2 = b2 * (px + 0.5) * (px + 0.5) + a2 * (py - 1.0) * (py - 1.0) - a2 * b2;
  while (py >= 0) {
    four(px, py);
    if (d2 > 0) {
      d2 += a2 * (-2 * py + 3);
    } else {
      d2 += b2 * (2 * px + 2) + a2 * (-2 * py + 3);
      ++px;
    }
    --py;
  }
  changed();
}

void machine::draw_text_at(double x, double y, std::string_view text) {
  require_graphics();
  operation();
  int x0 = 0, y0 = 0;
  if (!to_pixel(x, x0) || !to_pixel(y, y0)) return;
  const int ink = d_.draw_colour;
  const int n = static_cast<int>(std::min<std::size_t>(text.size(), 4096));
  for (int i = 0; i < n; ++i) {
    const auto& glyph = font_8x8[static_cast<std::uint8_t>(text[static_cast<std::size_t>(i)])];
    for (int gy = 0; gy < 8; ++gy)
      for (int gx = 0; gx < 8; ++gx) {
        if (!(glyph[gy] & (0x80 >> gx))) continue;
        // Turned text of two characters puts the first in rows y0 + 8 to y0 + 15 and the second in
        // y0 to y0 + 7.
        if (s_->text_direction == 0) {
          set_pixel(x0 + 8 * i + gx, y0 + gy, ink);
        } else {
          // Turned a quarter anticlockwise: read upwards, the first character at the bottom of
          // the text's box, whose top left is (x, y).
          set_pixel(x0 + gy, y0 + 8 * (n - 1 - i) + 7 - gx, ink);
        }
      }
  }
  changed();
}

void machine::set_text_style(int, int direction, int) {
  require_graphics();
  s_->text_direction = direction == 1 ? 1 : 0;
}

void machine::set_palette_entry(int index, int value) {
  require_graphics();
  // Only the low six bits count, so 64 is stored as 0.
  vm_.palette[std::clamp(index, 0, 15)] = static_cast<std::uint8_t>(value & 63);
  changed();
}

}  // namespace platform
