// The axes of the views and their labels, each clear of the text placed before it.

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "lorenz/colours.h"
#include "lorenz/internal.h"
#include "lorenz/lorenz.h"

namespace lorenz {

text_box box_of(int x, int y, std::string_view text) {
  return {x, y, x + 8 * static_cast<int>(text.size()) - 1, y + 7};
}

text_box place_label(const text_box& wanted, std::span<const text_box> taken) {
  const int width = wanted.right - wanted.left, height = wanted.bottom - wanted.top;
  const auto at = [&](int dx, int dy) {
    // Moved, then kept inside the picture.
    const int left = std::clamp(wanted.left + dx, 0, std::max(0, picture_width - 1 - width));
    const int top = std::clamp(wanted.top + dy, 0, std::max(0, picture_height - 1 - height));
    return text_box{left, top, left + width, top + height};
  };
  const auto free = [&taken](const text_box& b) {
    return std::none_of(taken.begin(), taken.end(), [&b](const text_box& t) {
      return b.left <= t.right + text_gap && t.left <= b.right + text_gap &&
             b.top <= t.bottom + text_gap && t.top <= b.bottom + text_gap;
    });
  };
  // Rings of moves ever further out; the shortest free move of a ring wins, the first of equals.
  for (int ring = 0; ring < picture_width; ++ring) {
    std::optional<text_box> best;
    int best_length = 0;
    for (int dy = -ring; dy <= ring; ++dy)
      for (int dx = -ring; dx <= ring; ++dx) {
        if (std::max(std::abs(dx), std::abs(dy)) != ring) continue;
        const text_box b = at(dx, dy);
        if (!free(b) || (best && dx * dx + dy * dy >= best_length)) continue;
        best = b;
        best_length = dx * dx + dy * dy;
      }
    if (best) return *best;
  }
  return at(0, 0);  // the picture is full: where it is wanted
}

void lorenz::draw_axes() {
  // The labels keep clear of one another and of the turning view's keys in its corner.
  std::vector<text_box> taken;
  if (view_ == view::turning) taken.push_back(box_of(4, 4, turning_hint()));
  const std::int64_t first = projection_.first_step();
  const double h = numbers_.step;
  if (view_ == view::distance) {
    draw_distance_axes();
    return;
  }
  const double k = scale_for(numbers_.system.r);
  if (view_ == view::x_t) {
    const std::int64_t last = first + steps_for(x_t_units, h);
    dotted_line({0, 0, 0}, first, {0, 0, 0}, last);
    dotted_line({-20 * k, 0, 0}, first, {20 * k, 0, 0}, first);
    axis_label({21 * k, 0, 0}, first, "x", 8, 0, taken);
    axis_label({0, 0, 0}, last, "t", -4, -10, taken);
    // A tick every 5 units of time, its time under every other one.
    for (int units = 0; units <= 40; units += 5) {
      const std::int64_t tick = first + steps_for(units, h) * (units > 0);
      dotted_line({-k, 0, 0}, tick, {k, 0, 0}, tick);
      if (units % 10 == 0 && units > 0 && units < 40)
        axis_label({-2.2 * k, 0, 0}, tick, time_label(static_cast<double>(first) * h + units), 0, 0,
                   taken);
    }
    return;
  }
  const bool x_axis = view_ != view::y_z, y_axis = view_ != view::x_z, z_axis = view_ != view::x_y;
  if (x_axis) dotted_line({-20 * k, 0, 0}, 0, {20 * k, 0, 0}, 0);
  if (y_axis) dotted_line({0, -25 * k, 0}, 0, {0, 25 * k, 0}, 0);
  if (z_axis) dotted_line({0, 0, 0}, 0, {0, 0, 46 * k}, 0);
  // The letters over the dots, where an axis seen end on passes under another's letter.
  if (x_axis) axis_label({23 * k, 0, 0}, 0, "x", 0, 0, taken);
  if (y_axis) axis_label({0, 27.5 * k, 0}, 0, "y", 0, 0, taken);
  if (z_axis) axis_label({0, 0, 48.5 * k}, 0, "z", 0, 0, taken);
}

void lorenz::dotted_line(const state& from, std::int64_t from_step, const state& to,
                         std::int64_t to_step) {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  projection_.place(from, from_step, x1, y1);
  projection_.place(to, to_step, x2, y2);
  // A dot every third pixel along the longer side.
  const auto dots =
      platform::round_half_even(std::max(std::fabs(x2 - x1), std::fabs(y2 - y1)) / 3, 1, 1000);
  for (long long i = 0; i <= dots; ++i) {
    const double f = static_cast<double>(i) / static_cast<double>(dots);
    m_.plot(x1 + (x2 - x1) * f, y1 + (y2 - y1) * f, axis_colour);
  }
}

void lorenz::axis_label(const state& at, std::int64_t step, std::string_view text, int dx, int dy,
                        std::vector<text_box>& taken) {
  double x = 0, y = 0;
  projection_.place(at, step, x, y);
  // Centred on the place, in the small font, drawing only the letters' own pixels.
  int left = 0, top = 0;
  if (!platform::to_pixel(x - 4.0 * static_cast<double>(text.size()) + dx, left) ||
      !platform::to_pixel(y - 4 + dy, top))
    return;
  const text_box b = place_label(box_of(left, top, text), taken);
  taken.push_back(b);
  m_.set_draw_colour(label_colour);
  m_.draw_text_at(b.left, b.top, text);
}

}  // namespace lorenz
