// The orbit of the box's middle: its points, drawn over the map, and the verdict they give.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "mm/internal.h"
#include "mm/mm.h"

namespace mm {

using platform::screen_height;
using platform::screen_width;
namespace colour = platform::colour;

std::vector<point> orbit(double cx, double cy, int steps) {
  std::vector<point> points;
  double zx = 0, zy = 0;
  for (int n = 1; n <= steps; ++n) {
    const double x = zx * zx - zy * zy + cx;
    zy = 2 * zx * zy + cy;
    zx = x;
    points.push_back({zx, zy});
    if (zx * zx + zy * zy > 4) break;
  }
  return points;
}

namespace {

// The part of the segment from (x1, y1) to (x2, y2) inside the rectangle, or false when none is
// (Liang and Barsky's clipping): far points of an orbit never reach the machine's conversions.
bool clip(double& x1, double& y1, double& x2, double& y2, double left, double top, double right,
          double bottom) {
  double t0 = 0, t1 = 1;
  const double dx = x2 - x1, dy = y2 - y1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x1 - left, right - x1, y1 - top, bottom - y1};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0) {
      t0 = std::max(t0, t);
    } else {
      t1 = std::min(t1, t);
    }
    if (t0 > t1) return false;
  }
  const double ax = x1 + t0 * dx, ay = y1 + t0 * dy;
  x2 = x1 + t1 * dx;
  y2 = y1 + t1 * dy;
  x1 = ax;
  y1 = ay;
  return std::isfinite(x1) && std::isfinite(y1) && std::isfinite(x2) && std::isfinite(y2);
}

}  // namespace

void mm::show_orbit() {
  const point c = box_centre();
  std::vector<point> points = orbit(c.x, c.y, orbit_steps);
  points.insert(points.begin(), point{0, 0});  // z starts at 0
  const double dx = view_.width / screen_width;
  const double dy = view_height(view_.width) / screen_height;
  // A point of the plane in screen pixels: pixel x shows the plane at its middle.
  const auto screen = [&](const point& p) {
    return point{(p.x - view_.centre_x) / dx + screen_width / 2.0 - 0.5,
                 (view_.centre_y - p.y) / dy + screen_height / 2.0 - 0.5};
  };
  show_box(false);
  orbit_lines_.clear();
  for (std::size_t i = 1; i < points.size(); ++i) {
    point a = screen(points[i - 1]), b = screen(points[i]);
    if (clip(a.x, a.y, b.x, b.y, 0, 0, screen_width - 1, bottom_line_top - 1)) {
      m_.draw_line(a.x, a.y, b.x, b.y, colour::white);
      orbit_lines_.push_back({a.x, a.y, b.x, b.y});
    }
  }
  show_box(true);
  orbit_shown_ = true;
  const int steps = static_cast<int>(points.size()) - 1;
  const int count = escape_count(c.x, c.y, iterations());
  // Each point of the orbit, with the count of the box's middle; the first point is C itself.
  for (std::size_t i = 1; i < points.size(); ++i)
    m_.numbers_row({view_.centre_x, view_.centre_y, view_.width, static_cast<double>(iterations()),
                    NAN, NAN, points[i].x, points[i].y, static_cast<double>(count),
                    static_cast<double>(i)});
  std::string verdict =
      "Orbit: " + std::to_string(steps) + (steps == 1 ? " step" : " steps") + " drawn; ";
  verdict += count > 0
                 ? "farther than 2 at step " + std::to_string(count) + ": outside the set."
                 : "within 2 for all " + std::to_string(iterations()) + " steps: inside the set.";
  show_message(verdict);
}

void mm::draw_orbit_over_row(int y) {
  // A row drawn after the orbit would cover it: the lines that cross the row are drawn again,
  // and the box over them, so the screen is the one a finished picture with its orbit shows.
  const platform::machine::unpaced redraw(m_);
  int top = y, bottom = y;
  for (const segment& s : orbit_lines_) {
    const double low = std::min(s.y1, s.y2) - 1, high = std::max(s.y1, s.y2) + 1;
    if (y < low || y > high) continue;
    m_.draw_line(s.x1, s.y1, s.x2, s.y2, colour::white);
    top = std::min(top, static_cast<int>(std::floor(low)));
    bottom = std::max(bottom, static_cast<int>(std::ceil(high)));
  }
  for (int r = std::max(top, 0); r <= std::min(bottom, screen_height - 1); ++r)
    draw_box_row(r, true);
}

}  // namespace mm
