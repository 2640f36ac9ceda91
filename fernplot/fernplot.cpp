#include "fernplot/fernplot.h"

#include <cmath>
#include <limits>
#include <numbers>
#include <string_view>

#include "platform/convert.h"
#include "shared/pages.h"
#include "shared/screens.h"

namespace fernplot {

using platform::end_line;
using platform::stay;
using shared::text_line;
namespace colour = platform::colour;

namespace {

// A placed coordinate as a 16-bit whole number, halves away from zero; anything beyond that
// range fails the plot test all the same.
int whole(double v) {
  return static_cast<int>(platform::round_half_away(v, std::numeric_limits<std::int16_t>::min(),
                                                    std::numeric_limits<std::int16_t>::max()));
}

double radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

}  // namespace

// ------------------------------------------------------------------------------ the model

int select_transform(double r, int previous) {
  // The comparisons are strict on both sides, so 0.01, 0.85 and 0.92 fall through to the last
  // line; a NaN does too, since it compares false every time.
  if (r < cum_prob[0]) return 0;
  if (r > cum_prob[0] && r < cum_prob[1]) return 1;
  if (r > cum_prob[1] && r < cum_prob[2]) return 2;
  if (r > cum_prob[2]) return 3;
  return previous;  // exactly on a threshold
}

point3 apply_transform(int k, const point3& p) {
  // The mask keeps the index within the four table rows whatever k is.
  const affine& t = ifs_table[static_cast<std::size_t>(k & 3)];
  const auto& a = t.matrix;
  return {a[0][0] * p.x + a[0][1] * p.y + a[0][2] * p.z + t.offset[0],
          a[1][0] * p.x + a[1][1] * p.y + a[1][2] * p.z + t.offset[1],
          a[2][0] * p.x + a[2][1] * p.y + a[2][2] * p.z + t.offset[2]};
}

axes view_axes(const view& v) {
  const double a = radians(v.alpha), b = radians(v.beta), g = radians(v.gamma);
  return {std::cos(a), std::sin(a), std::cos(b), std::sin(b), std::cos(g), std::sin(g)};
}

// The image of the origin under transformation 1 is (0, 1.62, 0). In view 0, with beta at 115
// degrees, u is -0.685 and v is 1.468, which gives 60 - 27.4 = 33 and -180 + 73.4 = -107 after
// rounding.
placed project(const point3& p, const axes& a) {
  const double u = p.x * a.cos_alpha + p.y * a.cos_beta + p.z * a.cos_gamma;
  const double v = p.x * a.sin_alpha + p.y * a.sin_beta + p.z * a.sin_gamma;
  return {whole(x_offset + x_scale * u), whole(y_offset + y_scale * v)};
}

bool fern_pixel(const placed& p, int& x, int& y) {
  // These bounds keep x within 0..639 and, with q between -174 and 173, y within 2..349. On
  // failure x and y are left untouched.
  if (p.px < -320 || p.px >= 320 || p.py < -240 || p.py >= 240) return false;
  const int q = p.py * 93 / 128;  // C++ division truncates towards zero
  x = p.px + 320;
  y = 175 - q;
  return true;
}

// ------------------------------------------------------------------------------ the program

fernplot::fernplot(platform::machine& m) : m_(m) {
  using platform::numbers_kind;
  m_.numbers_columns({{"view", numbers_kind::whole},
                      {"move", numbers_kind::whole},
                      {"transformation", numbers_kind::whole},
                      {"x", numbers_kind::real},
                      {"y", numbers_kind::real},
                      {"z", numbers_kind::real},
                      {"placed x", numbers_kind::whole},
                      {"placed y", numbers_kind::whole},
                      {"pixel x", numbers_kind::whole},
                      {"pixel y", numbers_kind::whole}});
}

int entry(platform::machine& m) { return fernplot(m).run(); }

int fernplot::run() {
  shared::show_source_credits(m_, "Four Ferns", 35, 15);
  explain_ferns();
  m_.open_graphics();
  set_palette();
  for (;;) {
    draw_picture();
    // Replaces whatever key ended the last view, so an Esc pressed during the drawing does not
    // reach the test below.
    fern_key_ = m_.read_key();
    // The picture stays on the graphics screen: whatever started the program takes over.
    if (fern_key_ == platform::keys::escape) return 0;
  }
}

void fernplot::explain_ferns() {
  m_.set_colours(std::nullopt, colour::blue);
  m_.clear_screen();
  m_.set_cursor(3, 15);
  m_.set_colours(colour::white);
  m_.print_text("Iterated Function Systems : Affine Transformations", end_line);

  const text_line introduction[] = {
      {6, 1, colour::light_grey,
       "  This program plays a more complex form of the chaos game and draws four"},
      {7, 1, colour::light_grey,
       "  images of a fern, one fern seen from four directions.  The method comes"},
      {8, 1, colour::light_grey,
       "  from a mathematician at a university, whose formal name for the chaos"},
      {9, 1, colour::light_grey, "  game is \"Iterated Function System\"."},
  };
  shared::print_lines(m_, introduction, colour::blue);

  // Each definition: the word in white, its meaning in grey, every row five columns further on.
  struct definition {
    int row, column;
    std::string_view word, meaning;
  };
  const definition definitions[] = {
      {11, 12, "    Iterated", " : repeated again and again."},
      {12, 17, "    Function", " : a mathematical process."},
      {13, 22, "    System", " : process for doing things."},
  };
  for (const definition& d : definitions) {
    m_.set_cursor(d.row, d.column);
    m_.set_colours(colour::white);
    m_.print_text(d.word, stay);
    m_.set_colours(colour::light_grey);
    m_.print_text(d.meaning, end_line);
  }
  m_.print_text("", end_line);  // row 14 stays empty

  // The suite's own words on the method, and a source line that says so.
  const text_line passage[] = {
      {15, 1, colour::light_grey,
       "    \"A handful of numbers is enough to describe a whole fern.  Each affine"},
      {16, 1, colour::light_grey,
       "  transformation stretches, turns and shifts a point; four of them, picked"},
      {17, 1, colour::light_grey,
       "  at random with fixed chances, move one point again and again.  The point"},
      {18, 1, colour::light_grey,
       "  soon settles onto the fern and never leaves it, and every landing adds a"},
      {19, 1, colour::light_grey,
       "  dot to the picture, so forty-eight numbers and four chances hold all the"},
      {20, 1, colour::light_grey,
       "  detail of stem, fronds and leaflets.  Each of the four fern images that"},
      {21, 1, colour::light_grey, "  follow is made of 25,000 points.\""},
      {23, 3, colour::light_grey,
       "[The chaoslab suite's own summary; it is not quoted from any book.]"},
  };
  shared::print_lines(m_, passage, colour::blue);

  m_.set_cursor(24, 70);
  m_.print_text("<Enter>", stay);
  m_.set_colours(colour::blue);  // keys typed before Enter are echoed blue on blue
  m_.read_line();
}

void fernplot::set_palette() {
  for (const palette_change& p : fern_palette) m_.set_palette_entry(p.index, p.value);
}

void fernplot::draw_picture() {
  m_.clear_graphics();
  m_.set_draw_colour(colour::dark_grey);
  m_.draw_rectangle(1, 1, 639, 349);
  // The frame is drawn before the views and the cue after them, so fern dots may cover the frame
  // but not the cue. After the loop fern_ is 4, no longer a valid index into views.
  for (fern_ = 0; fern_ <= 3; ++fern_) {
    set_view_axes();
    plot_fern();
  }
  m_.set_draw_colour(cue_colour);
  m_.draw_text_at(509, 339, "<Enter>  <Esc>");
}

void fernplot::set_view_axes() { axes_ = view_axes(views[static_cast<std::size_t>(fern_)]); }

void fernplot::plot_fern() {
  x_ = 0;
  y_ = 0;
  z_ = 0;
  fern_key_ = '+';
  const int ink = views[static_cast<std::size_t>(fern_)].colour;
  for (point_count_ = 1; point_count_ <= moves_per_view; ++point_count_) {
    if (m_.key_pressed()) fern_key_ = m_.read_key();
    if (fern_key_ != '+') return;  // any other key ends this view; the next one starts
    select_transform();
    const point3 moved = apply_transform(transform_, {x_, y_, z_});
    x_ = moved.x;
    y_ = moved.y;
    z_ = moved.z;
    int sx = 0, sy = 0;
    const placed at = project(moved, axes_);
    const bool shown = fern_pixel(at, sx, sy);
    if (shown) m_.plot(sx, sy, ink);
    // A point off the screen has no pixel: "nan" in the spreadsheet.
    m_.numbers_row({static_cast<double>(fern_ + 1), static_cast<double>(point_count_),
                    static_cast<double>(transform_), x_, y_, z_, static_cast<double>(at.px),
                    static_cast<double>(at.py), shown ? static_cast<double>(sx) : NAN,
                    shown ? static_cast<double>(sy) : NAN});
  }
}

void fernplot::select_transform() {
  // The leading :: is needed: inside the class, fernplot names the class itself and the member
  // hides the free function of the same name.
  transform_ = static_cast<std::int16_t>(
      ::fernplot::select_transform(static_cast<double>(m_.random_unit()), transform_));
}

}  // namespace fernplot
