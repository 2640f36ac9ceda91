// The map's arithmetic: the plane and its pixels, escape counts (the plain loop and the fast one),
// colours, the zoom box, the depth's iterations and orbits. No screen here.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include "mm/mm.h"
#include "platform/convert.h"

namespace mm {

using platform::screen_height;
using platform::screen_width;
namespace colour = platform::colour;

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

int band_colour(int count) {
  if (count <= 0) return colour::black;
  // Round the colour circle from dark blue to dark grey, so that neighbouring counts get
  // neighbouring colours and the bands read as rings rather than noise.
  constexpr std::array<int, 15> bands = {
      colour::blue,          colour::light_blue,  colour::cyan,     colour::light_cyan,
      colour::green,         colour::light_green, colour::yellow,   colour::white,
      colour::light_grey,    colour::brown,       colour::red,      colour::light_red,
      colour::light_magenta, colour::magenta,     colour::dark_grey};
  return bands[static_cast<std::size_t>((count - 1) % 15)];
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

// ------------------------------------------------------------------------------ colours

int pixel_colour(const escape& e, const colouring& c) {
  if (e.count <= 0) return colour::black;
  const int width = std::max(c.band_width, 1);
  long long band = 0;
  if (c.smooth) {
    // The logarithm of the fractional count: bands widen as the counts grow, so a deep view's
    // thousands of steps still show as broad rings; no pixel takes a colour its neighbours lack.
    band = platform::floor_clamped(smooth_bands_per_doubling * std::log2(1.0 + e.fraction) / width,
                                   0, 1'000'000);
  } else {
    band = (e.count - 1) / width;
  }
  return band_colour(static_cast<int>((band + c.turn) % 15) + 1);
}

// ------------------------------------------------------------------------------ iterations

int auto_iterations(double width) {
  // Depth in powers of ten below the whole set's width: 256 there, growing with the square of the
  // depth; the black a deep view shows is then nearly all the set's own.
  const double depth = std::max(0.0, std::log10(whole_set.width / width));
  const double n = 256 * (1 + depth * depth * auto_growth);
  return static_cast<int>(platform::round_half_away(n, fewest_iterations, most_iterations));
}

// ------------------------------------------------------------------------------ what the screens
// say

std::string coordinate_text(double value, int decimals, int longest) {
  if (!std::isfinite(value)) return std::isnan(value) ? "NaN" : value > 0 ? "Inf" : "-Inf";
  // Every digit of the binary value: a double's fraction ends within 1074 places, so rounding
  // these is rounding the value itself, and the 17th digit of a centre near -1.75 is right.
  // (printf is exact in both C libraries; the page's C++ library has no to_chars for reals.)
  constexpr int exact_places = 1080;
  std::array<char, 1500> digits{};
  const int length =
      std::snprintf(digits.data(), digits.size(), "%.*f", exact_places, std::abs(value));
  if (length <= 0 || static_cast<std::size_t>(length) >= digits.size()) return "%";
  const std::string exact(digits.data(), static_cast<std::size_t>(length));
  const std::size_t point = exact.find('.');
  for (int d = std::clamp(decimals, 0, 40);; --d) {
    std::string text = exact.substr(0, point + (d > 0 ? 1 + static_cast<std::size_t>(d) : 0));
    if (exact[point + 1 + static_cast<std::size_t>(d)] >= '5') {
      // Halves away from zero: a carry runs left over the nines, past the point.
      std::size_t i = text.size();
      for (;;) {
        if (i == 0) {
          text.insert(text.begin(), '1');
          break;
        }
        --i;
        if (text[i] == '.') continue;
        if (text[i] != '9') {
          ++text[i];
          break;
        }
        text[i] = '0';
      }
    }
    const bool minus = value < 0 && text.find_first_not_of("0.") != std::string::npos;
    const std::size_t width = text.size() + (minus ? 1 : 0);
    const std::size_t field = 3 + static_cast<std::size_t>(d);
    std::string shown(width < field ? field - width : 0, ' ');
    if (minus) shown += '-';
    shown += text;
    if (static_cast<int>(shown.size()) <= longest || d == 0) return shown;
  }
}

std::string ordinal(long long n) {
  // 11, 12 and 13 say "th" whatever the hundreds: 111th, 212th; otherwise the last digit decides.
  const long long last_two = n % 100 < 0 ? -(n % 100) : n % 100, last = last_two % 10;
  const char* suffix = last_two >= 11 && last_two <= 13 ? "th"
                       : last == 1                      ? "st"
                       : last == 2                      ? "nd"
                       : last == 3                      ? "rd"
                                                        : "th";
  return std::to_string(n) + suffix;
}

// ------------------------------------------------------------------------------ orbits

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

}  // namespace mm
