// The map's arithmetic: the plane and its pixels, escape counts (the plain loop and the fast one),
// the zoom box's sizes and the depth's iterations. No screen here.

#include <algorithm>
#include <cmath>

#include "mm/mm.h"
#include "platform/convert.h"

namespace mm {

using platform::screen_height;
using platform::screen_width;

double view_height(double width) {
  return width * (static_cast<double>(screen_height) / screen_width) /
         platform::machine::pixel_aspect;
}

point pixel_point(const view& v, int x, int y) {
  const double dx = v.width / screen_width;
  const double dy = view_height(v.width) / screen_height;
  return {v.centre_x + (x + 0.5 - screen_width / 2) * dx,
          v.centre_y - (y + 0.5 - screen_height / 2) * dy};
}

int escape_count(double cx, double cy, int max_iterations) {
  double zx = 0, zy = 0, xx = 0, yy = 0;
  for (int n = 1; n <= max_iterations; ++n) {
    zy = 2 * zx * zy + cy;
    zx = xx - yy + cx;
    xx = zx * zx;
    yy = zy * zy;
    // Once farther than 2 from 0, z is sure to fly off; no square root is needed to see it.
    if (xx + yy > 4) return n;
  }
  return 0;
}

void compute_row(const view& v, int y, int max_iterations, std::span<std::uint8_t, 640> colours) {
  for (int x = 0; x < screen_width; ++x) {
    const point c = pixel_point(v, x, y);
    colours[static_cast<std::size_t>(x)] =
        static_cast<std::uint8_t>(band_colour(escape_count(c.x, c.y, max_iterations)));
  }
}

int box_width(int size) {
  const auto factor = zoom_factors[static_cast<std::size_t>(size)];
  return static_cast<int>(
      platform::round_half_away(double{screen_width} / factor, 1, screen_width));
}

int box_height(int size) {
  const auto factor = zoom_factors[static_cast<std::size_t>(size)];
  return static_cast<int>(
      platform::round_half_away(double{screen_height} / factor, 1, screen_height));
}

view zoomed(const view& v, const zoom_box& box) {
  const double dx = v.width / screen_width;
  const double dy = view_height(v.width) / screen_height;
  // The middle of the box, in pixel edges: pixel x spans x to x + 1.
  const double mid_x = box.left + box_width(box.size) / 2.0;
  const double mid_y = box.top + box_height(box.size) / 2.0;
  return {v.centre_x + (mid_x - screen_width / 2) * dx,
          v.centre_y - (mid_y - screen_height / 2) * dy,
          v.width / zoom_factors[static_cast<std::size_t>(box.size)]};
}

// ------------------------------------------------------------------------------ the fast way

namespace {

// z -> z^2 + c from z, the same operations in the same order as escape_count, so that the counts
// agree to the step. An orbit that comes back exactly to a value it had repeats for ever and never
// escapes: it is checked against the value at steps 1, 2, 4, 8, ... (Brent's way), which finds a
// cycle of any length once the spans between checks outgrow it.
escape iterate(double zx, double zy, double cx, double cy, int max_iterations) {
  double xx = zx * zx, yy = zy * zy;
  double seen_x = zx, seen_y = zy;
  int next_check = 1;
  for (int n = 1; n <= max_iterations; ++n) {
    zy = 2 * zx * zy + cy;
    zx = xx - yy + cx;
    xx = zx * zx;
    yy = zy * zy;
    if (xx + yy > 4) {
      // A few steps more let the fractional count settle: it is then nearly the same on both
      // sides of a band's edge.
      for (int extra = 0; extra < smooth_steps; ++extra) {
        zy = 2 * zx * zy + cy;
        zx = xx - yy + cx;
        xx = zx * zx;
        yy = zy * zy;
      }
      const double fraction =
          n + smooth_steps + 1 - std::log2(std::max(0.5 * std::log2(xx + yy), 1.0));
      return {n, static_cast<float>(std::isfinite(fraction) ? std::max(fraction, 0.0) : n)};
    }
    if (zx == seen_x && zy == seen_y) return {0, 0};
    if (n == next_check) {
      seen_x = zx;
      seen_y = zy;
      next_check *= 2;
    }
  }
  return {0, 0};
}

}  // namespace

bool in_main_cardioid_or_bulb(double cx, double cy) {
  // The main cardioid: q (q + x - 1/4) <= y^2 / 4 with q = (x - 1/4)^2 + y^2.
  const double xq = cx - 0.25;
  const double q = xq * xq + cy * cy;
  if (q * (q + xq) <= 0.25 * cy * cy) return true;
  // The period-2 bulb: the disc of radius 1/4 round -1.
  return (cx + 1) * (cx + 1) + cy * cy <= 0.0625;
}

escape map_escape(double cx, double cy, int max_iterations) {
  if (in_main_cardioid_or_bulb(cx, cy)) return {0, 0};
  return iterate(0, 0, cx, cy, max_iterations);
}

escape julia_escape(double zx, double zy, double cx, double cy, int max_iterations) {
  return iterate(zx, zy, cx, cy, max_iterations);
}

void compute_row(const subject& s, int y, std::span<escape, 640> row,
                 const std::atomic<bool>* stop) {
  for (int x = 0; x < screen_width; ++x) {
    // A pixel deep in a view takes up to 32000 steps, a row hundreds of milliseconds: a picture
    // given up stops at the next pixel.
    if (stop != nullptr && stop->load(std::memory_order_relaxed)) return;
    const point p = pixel_point(s.where, x, y);
    row[static_cast<std::size_t>(x)] = s.julia ? julia_escape(p.x, p.y, s.c.x, s.c.y, s.iterations)
                                               : map_escape(p.x, p.y, s.iterations);
  }
}

// ------------------------------------------------------------------------------ iterations

int auto_iterations(double width) {
  // Depth in powers of ten below the whole set's width: 256 there, growing with the square of the
  // depth; the black a deep view shows is then nearly all the set's own.
  const double depth = std::max(0.0, std::log10(whole_set.width / width));
  const double n = 256 * (1 + depth * depth * auto_growth);
  return static_cast<int>(platform::round_half_away(n, fewest_iterations, most_iterations));
}

}  // namespace mm
