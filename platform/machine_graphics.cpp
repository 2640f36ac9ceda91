// The graphics screen as the text programs use it: screen modes, the viewport, points and lines.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/convert.h"
#include "platform/machine.h"
#include "platform/machine_state.h"

namespace platform {

namespace {
// Switches between text and graphics mode, keeps the viewport, and sets points, lines and filled
// areas in the pixel memory. Coordinates arrive as doubles and go through to_pixel; if it refuses
// one, the call does nothing more. set_pixel takes positions relative to the view and clips to it,
// while fill_pixels takes screen positions and clips only to the screen, so its callers must add
// the view's corner themselves. Each change of the view's edges must be followed by view_changed,
// which derives the width and height from them.
const char* const graphics_failure_message =
    "Graphics not initialised: the graphics screen could not be opened.";
}  // namespace

// Does not return after a failed opening: end_program throws, so callers need no test of their
// own.
void machine::require_graphics() {
  if (!d_.graphics_failed) return;
  set_screen_mode(text_mode);
  // Already in text mode the switch does nothing: the message still goes on a line of its own in
  // the colours a switch gives, so a page in blue on blue (a hidden echo) cannot hide it.
  set_colours(7, 0);
  if (vm_.cursor_column != 1) new_line();
  print_text(graphics_failure_message, end_line);
  end_program(1);
}

void machine::set_screen_mode(int mode) {
  // Any value other than graphics_mode means text mode.
  mode = mode == graphics_mode ? graphics_mode : text_mode;
  if (mode == graphics_mode && vm_.graphics_available == 0) {
    d_.graphics_failed = true;
    // The flag was set just above, so this ends the program. It calls back with text_mode, which
    // skips this test, so the recursion stops there.
    require_graphics();
  }
  // Asking for the current mode keeps the picture, the palette and the view as they are.
  if (vm_.mode == mode) return;
  vm_.mode = static_cast<std::uint8_t>(mode);
  std::memcpy(vm_.palette, standard_palette, sizeof vm_.palette);
  s_->foreground = mode == graphics_mode ? 15 : 7;
  s_->background = 0;
  d_.draw_colour = s_->foreground;
  s_->window_top = 1;
  s_->window_bottom = 24;
  d_.view_x1 = 0;
  d_.view_y1 = 0;
  d_.view_x2 = screen_width - 1;
  d_.view_y2 = screen_height - 1;
  view_changed();
  s_->text_direction = 0;
  clear_screen();
}

void machine::set_view() {
  d_.view_x1 = 0;
  d_.view_y1 = 0;
  d_.view_x2 = screen_width - 1;
  d_.view_y2 = screen_height - 1;
  view_changed();
}

void machine::view_changed() {
  // The distance between the edges, one less than the number of columns: a view from 10 to 19
  // gives 9.
  d_.view_width = static_cast<unsigned>(d_.view_x2 - d_.view_x1);
  d_.view_height = static_cast<unsigned>(d_.view_y2 - d_.view_y1);
}

void machine::fill_pixels(int x1, int y1, int x2, int y2, std::uint8_t colour) {
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, screen_width - 1);
  y2 = std::min(y2, screen_height - 1);
  // Both ends are included. An area wholly off the screen has its ends crossed by the clipping;
  // without the test on x1 and x2 the length could turn negative and become a huge size.
  for (int y = y1; y <= y2; ++y)
    if (x1 <= x2) std::memset(&vm_.pixels[y][x1], colour, static_cast<std::size_t>(x2 - x1 + 1));
  changed();
}

void machine::set_view(double x1, double y1, double x2, double y2, std::optional<int> fill,
                       std::optional<int> border) {
  int a = 0, b = 0, c = 0, d = 0;
  // One refused corner leaves the old view in place.
  if (!to_pixel(x1, a) || !to_pixel(y1, b) || !to_pixel(x2, c) || !to_pixel(y2, d)) return;
  if (fill || border) operation();
  if (a > c) std::swap(a, c);
  if (b > d) std::swap(b, d);
  // Clamping after the swap keeps at least one pixel in the view: one wholly off the right edge
  // becomes the last column.
  d_.view_x1 = std::clamp(a, 0, screen_width - 1);
  d_.view_y1 = std::clamp(b, 0, screen_height - 1);
  d_.view_x2 = std::clamp(c, 0, screen_width - 1);
  d_.view_y2 = std::clamp(d, 0, screen_height - 1);
  view_changed();
  if (fill)
    fill_pixels(d_.view_x1, d_.view_y1, d_.view_x2, d_.view_y2,
                static_cast<std::uint8_t>(std::clamp(*fill, 0, 15)));
  if (border) {
    const auto colour = static_cast<std::uint8_t>(std::clamp(*border, 0, 15));
    // The border lies one pixel outside the view, at 9 and 20 for a view from 10 to 19. On a
    // full-screen view fill_pixels clips it away.
    const int l = d_.view_x1 - 1, t = d_.view_y1 - 1, r = d_.view_x2 + 1, btm = d_.view_y2 + 1;
    fill_pixels(l, t, r, t, colour);
    fill_pixels(l, btm, r, btm, colour);
    fill_pixels(l, t, l, btm, colour);
    fill_pixels(r, t, r, btm, colour);
  }
}

void machine::clear_view() {
  operation();
  fill_pixels(d_.view_x1, d_.view_y1, d_.view_x2, d_.view_y2, 0);
}

// Does not call changed: a shape sets many pixels, and its caller reports them once at the end.
void machine::set_pixel(int x, int y, int colour) {
  // Relative to the viewport and clipped to it.
  const long long sx = static_cast<long long>(x) + d_.view_x1;
  const long long sy = static_cast<long long>(y) + d_.view_y1;
  if (sx < d_.view_x1 || sx > d_.view_x2 || sy < d_.view_y1 || sy > d_.view_y2) return;
  vm_.pixels[sy][sx] = static_cast<std::uint8_t>(colour);
}

// Gives the stored colour, or -1 for a position that is refused or outside the view.
int machine::point(double x, double y) const {
  int px = 0, py = 0;
  if (!to_pixel(x, px) || !to_pixel(y, py)) return -1;
  const long long sx = static_cast<long long>(px) + d_.view_x1;
  const long long sy = static_cast<long long>(py) + d_.view_y1;
  if (sx < d_.view_x1 || sx > d_.view_x2 || sy < d_.view_y1 || sy > d_.view_y2) return -1;
  return vm_.pixels[sy][sx];
}

void machine::plot_guarded(double x, double y, std::optional<double> colour) {
  require_graphics();
  operation();
  int px = 0, py = 0;
  if (!to_pixel(x, px) || !to_pixel(y, py)) return;
  set_pixel(px, py, colour ? to_colour(*colour) : d_.draw_colour);
  changed();
}

void machine::draw_line(double x1, double y1, double x2, double y2, std::optional<double> colour,
                        line_shape shape) {
  require_graphics();
  operation();
  int a = 0, b = 0, c = 0, d = 0;
  if (!to_pixel(x1, a) || !to_pixel(y1, b) || !to_pixel(x2, c) || !to_pixel(y2, d)) return;
  const int ink = colour ? to_colour(*colour) : d_.draw_colour;
  // With a view starting at column 10, a box from -5 to 3 gives l = max(5, 10) = 10 and r = 13. A
  // box wholly outside the view has crossed edges and is skipped.
  if (shape == line_shape::filled_box) {
    // The box relative to the view, clipped to it.
    const int l = std::max(std::min(a, c) + d_.view_x1, d_.view_x1);
    const int r = std::min(std::max(a, c) + d_.view_x1, d_.view_x2);
    const int t = std::max(std::min(b, d) + d_.view_y1, d_.view_y1);
    const int btm = std::min(std::max(b, d) + d_.view_y1, d_.view_y2);
    if (l <= r && t <= btm) fill_pixels(l, t, r, btm, static_cast<std::uint8_t>(ink));
    changed();
    return;
  }
  // The outline is four lines, so the corners are set twice in the same colour.
  if (shape == line_shape::box) {
    line_pixels(a, b, c, b, ink);
    line_pixels(a, d, c, d, ink);
    line_pixels(a, b, a, d, ink);
    line_pixels(c, b, c, d, ink);
  } else {
    line_pixels(a, b, c, d, ink);
  }
  changed();
}

void machine::line_pixels(int a, int b, int c, int d, int ink) {
  // Bresenham, both ends included. Coordinates are bounded by pixel_limit, so no overflow.
  long long x = a, y = b;
  const long long dx = std::llabs(static_cast<long long>(c) - a);
  const long long dy = -std::llabs(static_cast<long long>(d) - b);
  const int sx = a < c ? 1 : -1, sy = b < d ? 1 : -1;
  // err weighs the steps across against the steps down. From (0,0) to (3,1) it starts at 3 - 1 =
  // 2, and the loop sets (0,0), (1,0), (2,1) and (3,1).
  long long err = dx + dy;
  for (;;) {
    set_pixel(static_cast<int>(x), static_cast<int>(y), ink);
    // Tested after the pixel is set, so a line of no length still gives one point.
    if (x == c && y == d) break;
    const long long e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

}  // namespace platform
