// The zoom box: drawn over the picture, moved, sized and placed, and the point at its middle.

#include <algorithm>

#include "mm/internal.h"
#include "mm/mm.h"
#include "platform/convert.h"

namespace mm {

using platform::screen_height;
using platform::screen_width;
namespace colour = platform::colour;

void mm::move_box_up() { move_box(0, -1); }
void mm::move_box_down() { move_box(0, 1); }
void mm::move_box_left() { move_box(-1, 0); }
void mm::move_box_right() { move_box(1, 0); }
void mm::larger_box() { resize_box(-1); }
void mm::smaller_box() { resize_box(1); }

void mm::draw_box_row(int y, bool box_on) {
  if (julia_) return;  // the Julia set shows no box
  const int w = box_width(box_.size), h = box_height(box_.size);
  const int top = box_.top, bottom = box_.top + h - 1, left = box_.left, right = box_.left + w - 1;
  if (y < top || y > bottom || covered(y)) return;
  // A white outline with a black one inside it: one of the two shows on any colour, dark, light
  // or speckled; taken off, the picture comes back from the kept colours.
  const auto put = [&](int x, int ink) { m_.plot(x, y, box_on ? ink : picture_[at(x, y)]); };
  const auto span = [&](int x1, int x2, int ink) {
    for (int x = x1; x <= x2; ++x) put(x, ink);
  };
  if (y == top || y == bottom) {
    span(left, right, colour::white);
    return;
  }
  put(left, colour::white);
  put(right, colour::white);
  if (y == top + 1 || y == bottom - 1) {
    span(left + 1, right - 1, colour::black);
  } else {
    put(left + 1, colour::black);
    put(right - 1, colour::black);
  }
}

void mm::show_box(bool box_on) {
  const platform::machine::unpaced repaint(m_);  // the box over the picture, or the picture back
  for (int y = box_.top; y < box_.top + box_height(box_.size); ++y) draw_box_row(y, box_on);
}

void mm::move_box(int dx, int dy) {
  // Larger boxes move in larger steps; the smallest still moves a pixel or two.
  const int step_x = std::max(1, box_width(box_.size) / 8);
  const int step_y = std::max(1, box_height(box_.size) / 8);
  show_box(false);
  place_box(box_.left + dx * step_x + box_width(box_.size) / 2.0,
            box_.top + dy * step_y + box_height(box_.size) / 2.0);
  show_box(true);
}

void mm::resize_box(int step) {
  const int size = box_.size + step;
  if (size < 0 || size >= static_cast<int>(zoom_factors.size())) {
    bell();
    return;
  }
  show_box(false);
  box_.size = size;
  // Round the middle the box was given, not the rounded one it is drawn at: sizing down and up
  // again brings back the same box.
  place_box(box_mid_x_, box_mid_y_);
  show_box(true);
}

void mm::place_box(double centre_px_x, double centre_px_y) {
  const int w = box_width(box_.size), h = box_height(box_.size);
  const auto left = platform::round_half_away(centre_px_x - w / 2.0, 0, screen_width - w);
  const auto top = platform::round_half_away(centre_px_y - h / 2.0, 0, lowest_box_row() + 1 - h);
  box_.left = static_cast<int>(left);
  box_.top = static_cast<int>(top);
  // Against an edge the middle is where the box stands.
  const double mid_x = box_.left + w / 2.0, mid_y = box_.top + h / 2.0;
  box_mid_x_ = std::clamp(centre_px_x, mid_x - 0.5, mid_x + 0.5);
  box_mid_y_ = std::clamp(centre_px_y, mid_y - 0.5, mid_y + 0.5);
}

void mm::place_box_on(const view& v) {
  const double dx = view_.width / screen_width;
  const double dy = view_height(view_.width) / screen_height;
  place_box(screen_width / 2.0 + (v.centre_x - view_.centre_x) / dx,
            screen_height / 2.0 - (v.centre_y - view_.centre_y) / dy);
}

point mm::box_centre() const {
  const view v = zoomed(view_, box_);
  return {v.centre_x, v.centre_y};
}

}  // namespace mm
