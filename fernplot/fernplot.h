#pragma once
// fernplot: four views of a three-dimensional fern, drawn by an iterated function system. A point
// is moved again and again by one of four affine transformations chosen at random with fixed
// chances; every landing is projected onto the screen and plotted, 25 000 moves a view.

#include <array>
#include <cstdint>

#include "platform/machine.h"

namespace fernplot {

// ---- the model, apart from the screen ----

struct point3 {
  double x = 0, y = 0, z = 0;
};

// One affine transformation: (x', y', z') = matrix (x, y, z) + offset, row by row.
struct affine {
  std::array<std::array<double, 3>, 3> matrix;
  std::array<double, 3> offset;
};

// The stem, the whole frond shrunk and bent, and the lowest leaf on either side.
inline constexpr std::array<affine, 4> ifs_table = {{
    {{{{0, 0, 0}, {0, 0.18, 0}, {0, 0, 0}}}, {0, 0, 0}},
    {{{{0.83, 0, 0}, {0, 0.86, 0.1}, {0, -0.12, 0.84}}}, {0, 1.62, 0}},
    {{{{0.22, -0.23, 0}, {0.24, 0.22, 0}, {0, 0, 0.32}}}, {0, 0.82, 0}},
    {{{{-0.22, 0.23, 0}, {0.24, 0.22, 0}, {0, 0, 0.32}}}, {0, 0.82, 0}},
}};

// The cumulative chances of transformations 0..3.
inline constexpr std::array<double, 4> cum_prob = {0.01, 0.85, 0.92, 1.00};

// How a view turns the model's axes onto the screen (degrees, counter-clockwise from rightwards,
// y up) and the colour it is drawn in.
struct view {
  double alpha, beta, gamma;  // the x, y and z axes
  int colour;
};
inline constexpr std::array<view, 4> views = {{
    {30, 115, 25, 2},
    {45, 105, 70, 10},
    {15, 70, 20, 11},
    {95, 40, -30, 14},
}};

// Where the views stand on the screen.
inline constexpr std::int16_t x_scale = 40, y_scale = 50, x_offset = 60, y_offset = -180;

// The palette changes: index 11 shows yellow and 14 a bright green; 2 and 10 keep their greens.
struct palette_change {
  int index, value;
};
inline constexpr std::array<palette_change, 4> fern_palette = {
    {{2, 2}, {10, 58}, {11, 62}, {14, 26}}};

// The transformation a random number r of [0, 1) selects. An r exactly on a threshold matches
// no test and keeps the previous transformation.
int select_transform(double r, int previous);

// The point moved by transformation k (0..3); x', y' and z' all come from the old point.
point3 apply_transform(int k, const point3& p);

// The cosines and sines of a view's three axis directions.
struct axes {
  double cos_alpha, sin_alpha, cos_beta, sin_beta, cos_gamma, sin_gamma;
};
axes view_axes(const view& v);

// The point projected and placed: px, py are the nearest integers, halves away from zero.
struct placed {
  int px, py;
};
placed project(const point3& p, const axes& a);

// The screen pixel of a placed point, if it passes the plot test: (px + 320, 175 - q), q being
// py * 93 / 128 truncated towards zero.
bool fern_pixel(const placed& p, int& x, int& y);

// The moves of one view and the colour of the cue beneath the picture.
inline constexpr std::int32_t moves_per_view = 25000;
inline constexpr int cue_colour = 2;

class fernplot {
 public:
  explicit fernplot(platform::machine& m);
  int run();  // credits, explanation, then pictures until Esc; returns the exit code 0

 private:
  void explain_ferns();  // the explanation page; returns after Enter
  void set_palette();    // the greens and the yellow of the four views
  void draw_picture();   // the frame, the four views and the cue
  void set_view_axes();  // the cosines and sines of the current view
  void plot_fern();      // the current view, until its moves are done or a key ends it
  void select_transform();

  platform::machine& m_;

  // Program-wide state; every real is double precision.
  std::int16_t fern_ = 0;
  double x_ = 0, y_ = 0, z_ = 0;
  std::int16_t transform_ = 0;  // before the first move: the stem
  std::int32_t point_count_ = 0;
  int fern_key_ = '+';
  axes axes_{};
};

// The entry point of the fernplot build.
int entry(platform::machine& m);

}  // namespace fernplot
