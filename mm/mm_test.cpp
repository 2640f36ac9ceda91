#include "mm/mm.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/session.h"

namespace {

using testing_support::session;
using outcome = platform::driver::outcome;
using testing_support::session_options;

const std::string enter = "\r", escape = "\x1b", backspace = "\b";
const std::string up = std::string("\0H", 2), down = std::string("\0P", 2),
                  left = std::string("\0K", 2), right = std::string("\0M", 2),
                  home = std::string("\0G", 2);

// ---- an independent computation of what the map shows ----

// The escape count by the book: z = z * z + c from z = 0, until |z|^2 passes 4.
int reference_count(std::complex<double> c, int max_iterations) {
  std::complex<double> z = 0;
  for (int n = 1; n <= max_iterations; ++n) {
    z = z * z + c;
    if (std::norm(z) > 4) return n;
  }
  return 0;
}

// The colours of the counts 1 to 15, as the explanation page lists them.
constexpr std::array<int, 15> band_order = {1, 9, 3, 11, 2, 10, 14, 15, 7, 6, 4, 12, 13, 5, 8};
int reference_colour(int count) { return count == 0 ? 0 : band_order[(count - 1) % 15]; }

// The point of a pixel's middle in a view: 640 pixels across the width, 350 down a height of
// three quarters of it (4:3 on the glass).
std::complex<double> reference_point(double cx, double cy, double width, int x, int y) {
  const double dx = width / 640, dy = width * 0.75 / 350;
  return {cx + (x + 0.5 - 320) * dx, cy - (y + 0.5 - 175) * dy};
}

// A box outline (two pixels thick) at (left, top), w by h.
bool on_outline(int x, int y, int left, int top, int w, int h) {
  const bool inside_outer = x >= left && x < left + w && y >= top && y < top + h;
  const bool inside_inner = x >= left + 2 && x < left + w - 2 && y >= top + 2 && y < top + h - 2;
  return inside_outer && !inside_inner;
}

struct box_place {
  int left, top, w, h;
};
constexpr box_place first_box{240, 131, 160, 88};  // a quarter of the screen, in the middle

// Pixels (sampled every `step` in both directions, rows y1..y2) that differ from the reference
// picture of the view, leaving out the box's outline.
int wrong_pixels(const session& s, double cx, double cy, double width, int iterations,
                 box_place box, int y1 = 0, int y2 = 335, int step = 7) {
  int wrong = 0;
  for (int y = y1; y <= y2; y += step)
    for (int x = 0; x < 640; x += step) {
      if (on_outline(x, y, box.left, box.top, box.w, box.h)) continue;
      const int want =
          reference_colour(reference_count(reference_point(cx, cy, width, x, y), iterations));
      if (s.pixel(x, y) != want) ++wrong;
    }
  return wrong;
}

// The box's outline is white outside and black inside.
bool box_at(const session& s, box_place b) {
  const int r = b.left + b.w - 1, btm = b.top + b.h - 1;
  return s.count_pixels(b.left, b.top, r, b.top, 15) == b.w &&
         s.count_pixels(b.left, btm, r, btm, 15) == b.w &&
         s.count_pixels(b.left, b.top, b.left, btm, 15) == b.h &&
         s.count_pixels(r, b.top, r, btm, 15) == b.h &&
         s.count_pixels(b.left + 1, b.top + 1, r - 1, b.top + 1, 0) == b.w - 2 &&
         s.count_pixels(b.left + 1, b.top + 1, b.left + 1, btm - 1, 0) == b.h - 2;
}

std::unique_ptr<session> start() {
  auto s = std::make_unique<session>("mm");
  EXPECT_EQ(s->idle(), outcome::idle);
  return s;
}

// The whole set drawn, the map waiting for a key.
std::unique_ptr<session> at_map() {
  auto s = start();
  s->type(enter);
  EXPECT_EQ(s->idle(), outcome::idle);
  return s;
}

void press(session& s, const std::string& keys) {
  s.type(keys);
  ASSERT_EQ(s.idle(), outcome::idle);
}

std::string status(const session& s) { return s.row(25); }

}  // namespace

// ------------------------------------------------------------------------------ the model

TEST(mm_model, escape_counts_of_known_points) {
  struct known {
    double x, y;
    int count;
  };
  // 1: 0, 1, 2, 5; 2: 0, 2, 6; 0.5: .5, .75, 1.06, 1.63, 3.15; i: 0, i, -1+i, -i, -1+i, ...
  // -2: 0, -2, 2, 2, ... exactly 2 from 0 for ever, which is not farther than 2.
  for (const known k : {known{1, 0, 3}, known{2, 0, 2}, known{0.5, 0, 5}, known{3, 0, 1},
                        known{0, 2.5, 1}, known{0, 0, 0}, known{-2, 0, 0}, known{0, 1, 0},
                        known{-1, 0, 0}, known{0.25, 0, 0}, known{-2.1, 0, 1}})
    EXPECT_EQ(mm::escape_count(k.x, k.y, 1000), k.count) << k.x << " + " << k.y << "i";

  // Points that take their time, against the iteration by the book.
  for (const auto c : {std::complex<double>(0.26, 0), std::complex<double>(-0.75, 0.1),
                       std::complex<double>(-0.7436, 0.1318), std::complex<double>(0.3, 0.5),
                       std::complex<double>(-1.77, 0.01), std::complex<double>(-0.1, 0.9)}) {
    EXPECT_EQ(mm::escape_count(c.real(), c.imag(), 2000), reference_count(c, 2000)) << c;
    EXPECT_EQ(mm::escape_count(c.real(), c.imag(), 20), reference_count(c, 20)) << c;
  }
  EXPECT_EQ(mm::escape_count(0.26, 0, 20), 0) << "not escaped within the maximum: inside";
  EXPECT_GT(mm::escape_count(0.26, 0, 1000), 20);
}

TEST(mm_model, bands_of_the_colours) {
  EXPECT_EQ(mm::band_colour(0), 0);
  for (int count = 1; count <= 100; ++count)
    EXPECT_EQ(mm::band_colour(count), reference_colour(count)) << count;
  EXPECT_EQ(mm::band_colour(16), 1);
  EXPECT_EQ(mm::band_colour(31999), reference_colour(31999));
}

TEST(mm_model, the_view_keeps_the_picture_unstretched_at_4_3) {
  // A pixel is 4/640 wide and 3/350 high on the glass: 3.5 wide needs 2.625 high.
  EXPECT_DOUBLE_EQ(mm::view_height(3.5), 2.625);
  EXPECT_DOUBLE_EQ(mm::view_height(1), 0.75);
  const mm::point corner = mm::pixel_point(mm::whole_set, 0, 0);
  EXPECT_DOUBLE_EQ(corner.x, -2.5 + 3.5 / 1280);
  EXPECT_DOUBLE_EQ(corner.y, 1.3125 - 2.625 / 700);
  const mm::point last = mm::pixel_point(mm::whole_set, 639, 349);
  EXPECT_DOUBLE_EQ(last.x, 1 - 3.5 / 1280);
  EXPECT_DOUBLE_EQ(last.y, -1.3125 + 2.625 / 700);
}

TEST(mm_model, a_box_zooms_into_its_middle) {
  // The quarter box in the middle keeps the centre; one to the left and up moves it.
  const mm::view v = mm::zoomed(mm::whole_set, {240, 131, 2});
  EXPECT_DOUBLE_EQ(v.centre_x, -0.75);
  EXPECT_DOUBLE_EQ(v.centre_y, 0);
  EXPECT_DOUBLE_EQ(v.width, 0.875);
  const mm::view w = mm::zoomed(mm::whole_set, {0, 0, 0});  // the top-left half: 320 x 175
  EXPECT_DOUBLE_EQ(w.centre_x, -2.5 + 3.5 / 4);
  EXPECT_DOUBLE_EQ(w.centre_y, 1.3125 / 2);
  EXPECT_DOUBLE_EQ(w.width, 1.75);
  EXPECT_EQ(mm::box_width(8), 20);
  EXPECT_EQ(mm::box_height(8), 11);
}

// ------------------------------------------------------------------------------ title, pages

TEST(mm_title, panels_title_legend_and_cue) {
  auto s = start();
  EXPECT_EQ(s->mode(), 0);
  EXPECT_EQ(s->background(1, 1), 7);
  EXPECT_EQ(s->background(2, 5), 1);
  EXPECT_EQ(s->background(23, 74), 1);
  EXPECT_EQ(s->background(3, 10), 3);
  EXPECT_EQ(s->background(7, 69), 3);
  EXPECT_EQ(s->text_at(4, 31, 18), "The Mandelbrot Map");
  EXPECT_EQ(s->foreground(4, 31), 15);
  EXPECT_EQ(s->text_at(11, 45, 11), "z -> z\u00b2 + c");
  EXPECT_EQ(s->text_at(17, 9, 5), "Enter");
  EXPECT_EQ(s->foreground(17, 9), 15) << "keys stand out";
  EXPECT_EQ(s->foreground(17, 20), 7);
  EXPECT_EQ(s->text_at(24, 65, 7), "<Enter>");
  EXPECT_EQ(s->background(24, 65), 0);
  EXPECT_FALSE(s->cursor_visible());
  press(*s, "x ");
  EXPECT_EQ(s->mode(), 0) << "other keys do nothing";
}

TEST(mm_pages, three_framed_pages_from_the_title_and_from_the_map) {
  auto s = start();
  press(*s, "e");
  for (int page = 1; page <= 3; ++page) {
    EXPECT_EQ(s->text_at(24, 3, 8), "(" + std::to_string(page) + " of 3)");
    EXPECT_EQ(s->foreground(24, 3), 9);
    EXPECT_EQ(s->text_at(25, 65, 7), "<Enter>");
    EXPECT_EQ(s->text_at(1, 1, 1), "\u2554");
    for (int r = 2; r <= 24; ++r) {
      EXPECT_EQ(s->text_at(r, 1, 1), "\u2551") << "page " << page << " row " << r;
      EXPECT_EQ(s->text_at(r, 80, 1), "\u2551") << "page " << page << " row " << r;
    }
    if (page == 3) {
      EXPECT_EQ(s->text_at(3, 27, 36), "The Keys of the Map  :  Going Places");
    }
    press(*s, page == 1 ? escape : " ");
  }
  EXPECT_EQ(s->text_at(4, 31, 18), "The Mandelbrot Map") << "back at the title";

  // From the map the pages come back to the same picture and status line.
  press(*s, enter + "e");
  EXPECT_EQ(s->mode(), 0);
  EXPECT_EQ(s->text_at(3, 21, 41), "The Mandelbrot Set  :  One Rule, Repeated");
  press(*s, enter + enter + enter);
  EXPECT_EQ(s->mode(), 9);
  EXPECT_EQ(wrong_pixels(*s, -0.75, 0, 3.5, 256, first_box, 0, 335, 11), 0);
  EXPECT_TRUE(box_at(*s, first_box));
  EXPECT_EQ(status(*s).substr(0, 8), "x=-0.750");
}

// ------------------------------------------------------------------------------ the picture

TEST(mm_map, the_whole_set_coloured_by_escape_count) {
  auto s = at_map();
  EXPECT_EQ(s->mode(), 9);
  EXPECT_EQ(wrong_pixels(*s, -0.75, 0, 3.5, 256, first_box, 0, 335, 3), 0);
  EXPECT_EQ(s->pixel(420, 175), 0) << "the middle of the heart shape is black";
  EXPECT_EQ(s->pixel(0, 0), 1) << "far out, one step: blue";
  EXPECT_TRUE(box_at(*s, first_box));
  EXPECT_EQ(status(*s),
            "x=-0.750              y= 0.000              width= 3.5          iter= 256 auto  ");
  EXPECT_EQ(s->foreground(25, 1), 7);
  EXPECT_EQ(s->foreground(25, 3), 15);
}

TEST(mm_map, a_key_typed_while_drawing_is_answered_before_the_next_row) {
  auto s = start();
  s->type(enter);
  ASSERT_EQ(s->pass_us(500), outcome::time_passed);  // a poll after every row, 10 us each
  EXPECT_EQ(s->pixel(0, 0), 1) << "the first rows are drawn";
  s->type("i");
  ASSERT_EQ(s->idle(), outcome::idle);
  EXPECT_EQ(s->text_at(25, 1, 42), "New maximum, 16 to 32000 (Enter keeps it)?");
  EXPECT_EQ(s->count_pixels(0, 220, 639, 320, 0), 640 * 101) << "the rest was not";
  // Enter keeps the maximum, and the picture goes on where it was.
  press(*s, enter);
  EXPECT_EQ(wrong_pixels(*s, -0.75, 0, 3.5, 256, first_box, 0, 335, 5), 0);
}

TEST(mm_map, the_status_line_comes_off_and_back) {
  auto s = at_map();
  press(*s, "s");
  EXPECT_EQ(wrong_pixels(*s, -0.75, 0, 3.5, 256, first_box, 336, 349, 1), 0);
  // Now the box can go down to the bottom row.
  press(*s,
        down + down + down + down + down + down + down + down + down + down + down + down + down);
  EXPECT_TRUE(box_at(*s, {240, 262, 160, 88}));
  press(*s, "s");
  EXPECT_TRUE(box_at(*s, {240, 248, 160, 88})) << "the box moves up above the line";
  EXPECT_EQ(status(*s).substr(0, 8), "x=-0.750");
  EXPECT_EQ(wrong_pixels(*s, -0.75, 0, 3.5, 256, {240, 248, 160, 88}, 130, 335, 1), 0)
      << "nothing of the box is left where it was";
}

// ------------------------------------------------------------------------------ the zoom box

TEST(mm_box, arrows_move_it_and_plus_minus_size_it_round_its_middle) {
  auto s = at_map();
  press(*s, right + right + up);  // steps of an eighth of the box: 20 and 11 pixels
  EXPECT_TRUE(box_at(*s, {280, 120, 160, 88}));
  EXPECT_EQ(wrong_pixels(*s, -0.75, 0, 3.5, 256, {280, 120, 160, 88}, 100, 230, 1), 0)
      << "the picture under the old place came back";

  press(*s, "-");  // a sixth of the screen: 107 x 58, round the same middle (360, 164)
  EXPECT_TRUE(box_at(*s, {307, 135, 107, 58}));
  press(*s, "+=");  // back to a quarter, then a third
  EXPECT_TRUE(box_at(*s, {254, 106, 213, 117}));
  EXPECT_EQ(wrong_pixels(*s, -0.75, 0, 3.5, 256, {254, 106, 213, 117}, 100, 230, 1), 0);

  // At the edges it stops; the largest and smallest sizes ring the bell for one more.
  press(*s,
        left + left + left + left + left + left + left + left + left + left + left + left + left);
  EXPECT_TRUE(box_at(*s, {0, 106, 213, 117}));
  const auto bells = s->bells();
  press(*s, "+");
  EXPECT_TRUE(box_at(*s, {0, 77, 320, 175}));
  EXPECT_EQ(s->bells(), bells);
  press(*s, "+");
  EXPECT_EQ(s->bells(), bells + 1);
  press(*s, "--------");
  EXPECT_TRUE(box_at(*s, {150, 159, 20, 11}));
  press(*s, "-");
  EXPECT_EQ(s->bells(), bells + 2);
}

TEST(mm_views, enter_zooms_backspace_goes_back_home_is_the_whole_set) {
  auto s = at_map();
  press(*s, "i256" + enter);  // a fixed maximum: the pictures below are all at 256
  press(*s, up + enter);      // the quarter box 11 pixels up: middle at (320, 164)
  const double y1 = -(164 - 175) * 2.625 / 350;
  // Three decimals tell the pixels apart at this width; 0.0825 is a little below in binary.
  EXPECT_EQ(status(*s).substr(0, 41), "x=-0.750              y= 0.082           ");
  EXPECT_EQ(status(*s).substr(44, 16), "width= .875     ");
  EXPECT_EQ(wrong_pixels(*s, -0.75, y1, 0.875, 256, first_box), 0);
  EXPECT_TRUE(box_at(*s, first_box)) << "the box starts again in the middle";

  press(*s, "-" + left + enter);                          // a sixth, 13 pixels left
  const double x2 = -0.75 + (307.5 - 320) * 0.875 / 640;  // the box's middle: 254 + 53.5
  EXPECT_EQ(s->text_at(25, 52, 8), ".1458333");
  EXPECT_EQ(wrong_pixels(*s, x2, y1, 0.875 / 6, 256, {267, 146, 107, 58}), 0);

  // Backspace: the view before, with the box round the view just left.
  press(*s, backspace);
  EXPECT_EQ(s->text_at(25, 52, 5), ".875 ");
  EXPECT_TRUE(box_at(*s, {254, 146, 107, 58}));
  EXPECT_EQ(wrong_pixels(*s, -0.75, y1, 0.875, 256, {254, 146, 107, 58}), 0);
  press(*s, backspace);
  EXPECT_EQ(s->text_at(25, 52, 4), "3.5 ");
  EXPECT_TRUE(box_at(*s, {267, 135, 107, 58}));
  const auto bells = s->bells();
  press(*s, backspace);
  EXPECT_EQ(s->bells(), bells + 1) << "nothing before the whole set";

  // Home after two zooms; Backspace then goes back to where Home was pressed.
  press(*s, enter + enter + home);
  EXPECT_EQ(s->text_at(25, 52, 4), "3.5 ");
  EXPECT_EQ(wrong_pixels(*s, -0.75, 0, 3.5, 256, {267, 135, 107, 58}, 0, 335, 5), 0);
  press(*s, backspace);
  EXPECT_EQ(s->text_at(25, 52, 12), "9.722222E-02");
  press(*s, home + home);
  EXPECT_EQ(s->bells(), bells + 1) << "Home at the whole set does nothing";
}

// ------------------------------------------------------------------------------ iterations

TEST(mm_iterations, typed_maximum_with_its_refusals) {
  auto s = at_map();
  press(*s, "i");
  EXPECT_EQ(s->text_at(24, 1, 27), "Maximum iterations now: 256");
  EXPECT_EQ(s->text_at(25, 1, 43), "New maximum, 16 to 32000 (Enter keeps it)? ");
  const auto bells = s->bells();
  for (const std::string refused : {"15", "32001", "-300", "1e9"}) {
    press(*s, refused + enter);
    EXPECT_EQ(s->text_at(24, 1, 61),
              "Out of range: the maximum is a whole number from 16 to 32000.")
        << refused;
    EXPECT_EQ(s->text_at(25, 1, 43), "New maximum, 16 to 32000 (Enter keeps it)? ");
  }
  EXPECT_EQ(s->bells(), bells + 4);
  press(*s, "many" + enter);
  EXPECT_EQ(s->text_at(24, 1, 15), "Redo from start");
  press(*s, "999.5" + enter);
  EXPECT_EQ(status(*s).substr(64, 12), "iter= 1000  ");
  EXPECT_EQ(wrong_pixels(*s, -0.75, 0, 3.5, 1000, first_box, 0, 335, 5), 0)
      << "the picture is drawn again with the new maximum, rows 24 and 25 too";

  press(*s, "i16" + enter);
  EXPECT_EQ(status(*s).substr(64, 12), "iter= 16    ");
  EXPECT_EQ(wrong_pixels(*s, -0.75, 0, 3.5, 16, first_box), 0);
}

// ------------------------------------------------------------------------------ the limit

TEST(mm_limit, below_the_width_double_precision_allows_the_zoom_is_refused) {
  auto s = at_map();
  press(*s, "i16" + enter + "------");  // the smallest box: 32 times per zoom
  for (int zoom = 1; zoom <= 8; ++zoom) press(*s, enter);
  EXPECT_EQ(s->text_at(25, 52, 12), "3.183231E-12");  // 3.5 / 32^8
  const auto bells = s->bells();
  press(*s, enter);  // 9.9E-14 would be below 3.5E-13
  EXPECT_EQ(s->bells(), bells + 1);
  EXPECT_EQ(s->text_at(25, 1, 65),
            "Zoom refused: below a width of 3.5E-13 double precision runs out.");
  EXPECT_EQ(s->foreground(25, 1), 14);
  press(*s, "+");  // the message lasts until the next key
  EXPECT_EQ(s->text_at(25, 52, 12), "3.183231E-12");
  press(*s, "+++" + enter);  // 8 times is still above the limit
  EXPECT_EQ(s->text_at(25, 52, 12), "3.979039E-13");
}

// ------------------------------------------------------------------------------ leaving

TEST(mm_leaving, q_and_esc_leave_through_the_credits_to_the_menu) {
  for (const std::string& keys : {std::string("q"), escape, enter + "Q", enter + escape}) {
    auto s = start();
    press(*s, keys);
    EXPECT_EQ(s->mode(), 0) << keys;
    EXPECT_EQ(s->text_at(11, 40, 8), "chaoslab") << keys;
    EXPECT_FALSE(s->ended());
    s->type(enter);
    s->idle();
    EXPECT_TRUE(s->ended());
    EXPECT_EQ(s->started_program(), "menu.exe");
  }
}

// ------------------------------------------------------------------------------ the fast way

namespace {

// The plain loop's colours of a whole view, and the fast way's in today's colours.
std::vector<std::uint8_t> plain_picture(const mm::view& v, int iterations) {
  std::vector<std::uint8_t> picture(640 * 350);
  for (int y = 0; y < 350; ++y)
    mm::compute_row(v, y, iterations, std::span<std::uint8_t, 640>(&picture[y * 640u], 640));
  return picture;
}

std::vector<std::uint8_t> fast_picture(const mm::view& v, int iterations) {
  std::vector<std::uint8_t> picture(640 * 350);
  std::array<mm::escape, 640> row{};
  for (int y = 0; y < 350; ++y) {
    mm::compute_row(mm::subject{v, iterations}, y, row);
    for (int x = 0; x < 640; ++x)
      picture[y * 640u + x] = static_cast<std::uint8_t>(mm::pixel_colour(row[x], {}));
  }
  return picture;
}

int differences(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  int n = 0;
  for (std::size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
  return n;
}

}  // namespace

TEST(mm_fast, the_same_pictures_as_the_plain_loop_on_the_whole_set_and_every_built_in_place) {
  struct case_ {
    mm::view where;
    int iterations;
  };
  // The whole set at 32000 is the benchmark's, which checks its picture too.
  std::vector<case_> cases = {{mm::whole_set, 256}, {mm::whole_set, 2000}};
  for (const mm::place& p : mm::built_in_places())
    cases.push_back({p.where, mm::auto_iterations(p.where.width)});
  std::vector<int> wrong(cases.size());
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < cases.size(); ++i)
    threads.emplace_back([&, i] {
      wrong[i] = differences(fast_picture(cases[i].where, cases[i].iterations),
                             plain_picture(cases[i].where, cases[i].iterations));
    });
  for (std::thread& t : threads) t.join();
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(wrong[i], 0) << cases[i].where.centre_x << " " << cases[i].where.centre_y << " "
                           << cases[i].where.width << " at " << cases[i].iterations;
}

TEST(mm_fast, cardioid_bulb_and_cycles_are_inside_without_the_full_count) {
  EXPECT_TRUE(mm::in_main_cardioid_or_bulb(0, 0));
  EXPECT_TRUE(mm::in_main_cardioid_or_bulb(-1, 0.2));
  EXPECT_TRUE(mm::in_main_cardioid_or_bulb(0.25, 0));  // the cusp itself
  EXPECT_FALSE(mm::in_main_cardioid_or_bulb(0.26, 0));
  EXPECT_FALSE(mm::in_main_cardioid_or_bulb(-1.3, 0));
  // -1.3 lies in the period-4 bulb: its orbit closes on itself, found as a cycle.
  EXPECT_EQ(mm::map_escape(-1.3, 0, 32000).count, 0);
  // Escaping points: the same count and a fraction near it.
  for (const auto c : {std::complex<double>(0.26, 0), std::complex<double>(-0.7436, 0.1318),
                       std::complex<double>(0.3, 0.5), std::complex<double>(2, 0)}) {
    const mm::escape e = mm::map_escape(c.real(), c.imag(), 2000);
    EXPECT_EQ(e.count, reference_count(c, 2000)) << c;
    EXPECT_GT(e.fraction, e.count - 1.0f) << c;
    EXPECT_LT(e.fraction, e.count + mm::smooth_steps + 1.0f) << c;
  }
}

// ------------------------------------------------------------------------------ colours, depth

TEST(mm_colours, bands_wide_turned_and_smooth) {
  for (int count = 0; count <= 200; ++count)
    EXPECT_EQ(mm::pixel_colour({count, 0}, {}), mm::band_colour(count)) << "today's colours";
  // Four counts a colour: 1 to 4 blue, 5 to 8 light blue, and round again after 60.
  for (int count : {1, 4}) EXPECT_EQ(mm::pixel_colour({count, 0}, {4, false, 0}), 1);
  for (int count : {5, 8}) EXPECT_EQ(mm::pixel_colour({count, 0}, {4, false, 0}), 9);
  EXPECT_EQ(mm::pixel_colour({61, 0}, {4, false, 0}), 1);
  // Turned by three: count 1 takes the fourth colour.
  EXPECT_EQ(mm::pixel_colour({1, 0}, {1, false, 3}), reference_colour(4));
  // Smooth: inside stays black; the colour follows the logarithm of the fractional count, so
  // it changes far more slowly at high counts.
  EXPECT_EQ(mm::pixel_colour({0, 0}, {1, true, 0}), 0);
  int changes_low = 0, changes_high = 0;
  for (int i = 0; i < 100; ++i) {
    const auto colour_at = [](float f) { return mm::pixel_colour({1, f}, {1, true, 0}); };
    changes_low += colour_at(10 + i * 0.1f) != colour_at(10 + (i + 1) * 0.1f);
    changes_high += colour_at(1000 + i * 0.1f) != colour_at(1000 + (i + 1) * 0.1f);
  }
  EXPECT_GT(changes_low, 10 * changes_high);
}

TEST(mm_iterations, the_automatic_maximum_follows_the_depth) {
  EXPECT_EQ(mm::auto_iterations(3.5), 256) << "the whole set as before";
  EXPECT_EQ(mm::auto_iterations(10), 256);
  EXPECT_EQ(mm::auto_iterations(0.35), 320);                  // one power of ten: 256 (1 + 1/4)
  EXPECT_EQ(mm::auto_iterations(1.3e-05), 2143);              // the seahorse view: 5.9 % black
  EXPECT_EQ(mm::auto_iterations(mm::smallest_width), 11072);  // 13 powers of ten
  int last = 0;
  for (int zooms = 0; zooms <= 27; ++zooms) {  // thirds, down to the limit
    const double w = 3.5 / std::pow(3.0, zooms);
    EXPECT_GE(mm::auto_iterations(w), last);
    last = mm::auto_iterations(w);
  }
}

TEST(mm_iterations, auto_in_the_status_line_i_fixes_it_a_brings_it_back) {
  auto s = at_map();
  press(*s, std::string(2, '-') + enter);  // an eighth: 3.5 / 8 wide
  EXPECT_EQ(status(*s).substr(64, 16), "iter= 308 auto  ");
  press(*s, "i300" + enter);
  EXPECT_EQ(status(*s).substr(64, 16), "iter= 300       ");
  press(*s, enter);  // a fixed maximum stays as the view narrows
  EXPECT_EQ(status(*s).substr(64, 16), "iter= 300       ");
  press(*s, "a");
  EXPECT_EQ(status(*s).substr(64, 16), "iter= 465 auto  ");
  EXPECT_EQ(wrong_pixels(*s, -0.75, 0, 3.5 / 64, 465, {280, 153, 80, 44}), 0);
}

// ------------------------------------------------------------------------------ places

TEST(mm_places, lines_read_and_written_back) {
  struct case_ {
    const char* line;
    bool place;
  };
  for (const case_ c :
       {case_{"-0.75 0.1 0.05", true}, case_{"  -0.75\t0.1 .05 1000 Our start ", true},
        case_{"0 1 5E-2 auto The tip", true}, case_{"1D-1 0 3.5", true}, case_{"-0.75 0.1", false},
        case_{"x 0.1 0.05", false}, case_{"0 0 0", false}, case_{"0 0 -1", false},
        case_{"0 0 11", false}, case_{"0 0 1e-14", false}, case_{"11 0 1", false},
        case_{"0 0 1 15", false}, case_{"0 0 1 32001", false}, case_{"0 0 1 100.5", false},
        case_{"0 0 1e999", false}, case_{"1,5 0 1", false}})
    EXPECT_EQ(mm::parse_place(c.line).has_value(), c.place) << c.line;
  const auto p = mm::parse_place("  -0.75\t0.1 .05 1000 Our start ");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->where, (mm::view{-0.75, 0.1, 0.05}));
  EXPECT_EQ(p->iterations, 1000);
  EXPECT_EQ(p->name, "Our start");
  EXPECT_EQ(mm::parse_place("0 1 0.05 The tip")->name, "The tip") << "no iterations: auto";
  EXPECT_EQ(mm::parse_place("0 1 0.05 The tip")->iterations, 0);

  // Every built-in place, and a deep one, come back exactly from their lines.
  std::vector<mm::place> places(mm::built_in_places().begin(), mm::built_in_places().end());
  EXPECT_GE(places.size(), 8u);
  places.push_back({{-0.7436438870371587, 0.1318259042053119, 3.98e-13}, 5000, {}});
  for (const mm::place& q : places) {
    const auto back = mm::parse_place(mm::place_line(q));
    ASSERT_TRUE(back) << mm::place_line(q);
    EXPECT_EQ(back->where, q.where) << mm::place_line(q);
    EXPECT_EQ(back->iterations, q.iterations);
    EXPECT_EQ(back->name, q.name);
  }

  const mm::places_text file =
      mm::read_places("# our places\n\n-0.75 0.1 0.05\r\nnot a place\n0 1 0.05 auto Tip\n0 0");
  ASSERT_EQ(file.places.size(), 2u);
  EXPECT_EQ(file.places[1].name, "Tip");
  EXPECT_EQ(file.bad_lines, (std::vector<int>{4, 6}));
}

namespace {

std::unique_ptr<session> mm_session(testing_support::session_options options) {
  auto s = std::make_unique<session>("mm", std::move(options));
  EXPECT_EQ(s->idle(), outcome::idle);
  return s;
}

// The whole screen's pixels above the status line.
std::vector<int> screen_pixels(const session& s) {
  std::vector<int> pixels;
  for (int y = 0; y < 336; ++y)
    for (int x = 0; x < 640; ++x) pixels.push_back(s.pixel(x, y));
  return pixels;
}

platform::mouse_event click(int x, int y, bool twice = false) {
  using kind = platform::mouse_event::kind;
  return {twice ? kind::double_click : kind::click, x, y, 1, 0};
}

platform::mouse_event wheel(int steps) {
  return {platform::mouse_event::kind::wheel, 320, 175, 0, steps};
}

// A click is the button going down and, for a plain click, up again at once.
void use(session& s, const platform::mouse_event& e) {
  s.mouse(e);
  if (e.what == platform::mouse_event::kind::click)
    s.mouse({platform::mouse_event::kind::release, e.x, e.y, e.button, 0});
  ASSERT_EQ(s.idle(), outcome::idle);
}

}  // namespace

TEST(mm_places, typed_kept_listed_and_passed_as_arguments_open_the_same_view) {
  auto s = at_map();
  press(*s, "t");
  EXPECT_EQ(s->text_at(24, 1, 65),
            "A place: its centre's x and y, and its width (Enter alone: none).");
  EXPECT_EQ(s->text_at(25, 1, 10), "Centre x? ");
  const auto bells = s->bells();
  press(*s, "-20" + enter);  // refused, and asked again
  EXPECT_EQ(s->text_at(24, 1, 45), "Out of range: the centre lies within 10 of 0.");
  press(*s, "-0.7453" + enter + "O.1" + enter);  // a letter O: "Redo from start"
  EXPECT_EQ(s->text_at(24, 1, 15), "Redo from start");
  press(*s, "0.1127" + enter + "1e-20" + enter);
  EXPECT_EQ(s->text_at(24, 1, 46), "Out of range: the width is from 3.5E-13 to 10.");
  EXPECT_EQ(s->bells(), bells + 2);
  press(*s, "0.003" + enter);
  const std::string typed_status = status(*s);
  EXPECT_EQ(typed_status.substr(0, 44), "x=-0.745300           y= 0.112700           ");
  EXPECT_EQ(typed_status.substr(44, 36), "width= .003         iter= 858 auto  ");
  const std::vector<int> typed = screen_pixels(*s);
  EXPECT_EQ(wrong_pixels(*s, -0.7453, 0.1127, 0.003, 858, first_box), 0);

  // Kept: a line of the places file, after what was there.
  press(*s, "k");
  EXPECT_EQ(s->log().kept_files.at("places.txt"),
            "-0.74529999999999996 0.11269999999999999 0.0030000000000000001 auto\n");
  EXPECT_EQ(status(*s).substr(0, 60),
            "Kept in places.txt, the 1st place there; P lists the places.");
  EXPECT_EQ(s->foreground(25, 1), 14);

  // Listed after the built-in places; chosen from the list, the same view again.
  press(*s, home + "p");
  EXPECT_EQ(s->mode(), 0);
  EXPECT_EQ(s->text_at(5, 2, 34), " 1  Seahorse valley               ");
  EXPECT_EQ(s->text_at(15, 2, 15), "11  Kept place ");
  EXPECT_EQ(s->background(5, 2), 7) << "the first is chosen";
  press(*s, std::string(10, ' ') + std::string("\0P\0P\0P\0P\0P\0P\0P\0P\0P\0P", 20) + enter);
  EXPECT_EQ(status(*s), typed_status);
  EXPECT_EQ(screen_pixels(*s), typed) << "the picture, pixel for pixel";
  press(*s, backspace);
  EXPECT_EQ(s->text_at(25, 52, 4), "3.5 ") << "a place chosen goes into the history";

  // The kept line as the program's arguments opens the same view, straight away.
  testing_support::session_options options;
  options.command_line = "-0.74529999999999996 0.11269999999999999 0.0030000000000000001 auto";
  auto started = mm_session(options);
  EXPECT_EQ(started->mode(), 9);
  EXPECT_EQ(status(*started), typed_status);
  EXPECT_EQ(screen_pixels(*started), typed);
}

TEST(mm_places, a_fixed_maximum_a_bad_line_a_full_disk_and_bad_arguments) {
  testing_support::session_options options;
  options.kept_files["places.txt"] = "not a place\n# ours\n-0.75 0.1 0.05 1000 Our start";
  options.keeps_files = false;
  options.command_line = "-0.75 0.1 0.05 1000";
  auto s = mm_session(options);
  EXPECT_EQ(status(*s).substr(64, 16), "iter= 1000      ");
  press(*s, "p");
  EXPECT_EQ(s->text_at(15, 2, 15), "11  Our start  ");
  EXPECT_EQ(s->text_at(16, 2, 15), std::string(15, ' '));
  EXPECT_EQ(s->text_at(22, 3, 40), "places.txt: line 1 is no place, skipped.");
  EXPECT_EQ(s->foreground(22, 3), 14);
  press(*s, escape);
  EXPECT_EQ(s->mode(), 9);
  EXPECT_EQ(wrong_pixels(*s, -0.75, 0.1, 0.05, 1000, first_box), 0) << "the map as it was";
  const auto bells = s->bells();
  press(*s, "k");
  EXPECT_EQ(status(*s).substr(0, 28), "Not kept: the disk is full  ");
  EXPECT_EQ(s->bells(), bells + 1);
  EXPECT_EQ(s->log().kept_files.at("places.txt"), options.kept_files["places.txt"]);

  // Arguments that are no place: the whole set, and a note of what the program takes.
  options.command_line = "seahorse valley";
  auto wrong = mm_session(options);
  EXPECT_EQ(status(*wrong).substr(0, 64),
            "Not a place: mm X Y WIDTH [ITERATIONS]. The whole set instead.  ");
  EXPECT_EQ(wrong_pixels(*wrong, -0.75, 0, 3.5, 256, first_box), 0);
}

TEST(mm_places, a_file_that_cannot_be_read_is_never_written_and_the_list_says_why) {
  testing_support::session_options options;
  options.kept_files["places.txt"] = "-0.75 0.1 0.05 1000 Ours\n";
  options.kept_read_refusal = "Permission denied reading places.txt";
  options.command_line = "-0.75 0.1 0.05 1000";
  auto s = mm_session(options);
  press(*s, "k");
  EXPECT_EQ(status(*s).substr(0, 50), "Not kept: Permission denied reading places.txt    ");
  EXPECT_EQ(s->log().kept_files.at("places.txt"), options.kept_files["places.txt"]);
  press(*s, "p");
  EXPECT_EQ(s->text_at(23, 3, 46), "Not read: Permission denied reading places.txt");
  EXPECT_EQ(s->text_at(15, 2, 15), std::string(15, ' ')) << "the built-in places only";
}

// ------------------------------------------------------------------------------ Julia, orbit

namespace {

int reference_julia(std::complex<double> z, std::complex<double> c, int max_iterations) {
  for (int n = 1; n <= max_iterations; ++n) {
    z = z * z + c;
    if (std::norm(z) > 4) return n;
  }
  return 0;
}

}  // namespace

TEST(mm_julia, the_julia_set_of_the_box_middle_and_back_to_the_map_as_it_was) {
  auto s = at_map();
  use(*s, click(400, 100));  // the box: left 321, top 57; its middle (401, 101)
  const mm::view at_box = mm::zoomed(mm::whole_set, {321, 57, 2});
  const std::complex<double> c(at_box.centre_x, at_box.centre_y);
  const std::vector<int> map = screen_pixels(*s);
  press(*s, "j");
  int wrong = 0;
  for (int y = 0; y < 336; y += 3)
    for (int x = 0; x < 640; x += 3)
      wrong += s->pixel(x, y) !=
               reference_colour(reference_julia(reference_point(0, 0, 4, x, y), c, 256));
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(status(*s).substr(0, 60),
            "Julia set of x=-0.307               y= 0.555                ");
  EXPECT_EQ(status(*s).substr(64, 16), "iter= 256 auto  ");
  press(*s, "j");
  EXPECT_EQ(screen_pixels(*s), map) << "J again: the map as it was";
  press(*s, "j" + escape);
  EXPECT_EQ(screen_pixels(*s), map) << "and so does Esc";
  EXPECT_EQ(s->mode(), 9);
}

TEST(mm_orbit, the_orbit_of_the_box_middle_with_its_count_and_verdict_until_the_next_key) {
  auto s = at_map();
  const std::vector<int> map = screen_pixels(*s);
  press(*s, "o");  // the box's middle: -0.75, on the edge of the heart and the bulb
  EXPECT_EQ(status(*s).substr(0, 68),
            "Orbit: 300 steps drawn; within 2 for all 256 steps: inside the set. ");
  press(*s, "x");  // any key takes it off
  EXPECT_EQ(screen_pixels(*s), map);

  use(*s, click(600, 20));  // the box against the top right: middle (560, 44)
  const mm::view at_box = mm::zoomed(mm::whole_set, {480, 0, 2});
  const std::complex<double> c(at_box.centre_x, at_box.centre_y);
  const std::vector<int> moved = screen_pixels(*s);
  press(*s, "o");
  const int n = reference_count(c, 256);
  ASSERT_GT(n, 1);
  EXPECT_EQ(status(*s).substr(0, 66), "Orbit: " + std::to_string(n) +
                                          " steps drawn; farther than 2 at step " +
                                          std::to_string(n) + ": outside the set.  ");
  // The first step, from 0 to c, is a white line: its middle is on it.
  std::complex<double> z = 0, previous = 0;
  for (int step = 1; step <= std::min(n, 3); ++step) {
    previous = z;
    z = z * z + c;
    const std::complex<double> middle = (previous + z) / 2.0;
    const int x = static_cast<int>(std::lround((middle.real() + 0.75) / (3.5 / 640) + 319.5));
    const int y = static_cast<int>(std::lround(-middle.imag() / (2.625 / 350) + 174.5));
    if (x < 0 || x > 639 || y < 0 || y > 335) continue;
    EXPECT_GT(s->count_pixels(std::max(x - 1, 0), std::max(y - 1, 0), std::min(x + 1, 639),
                              std::min(y + 1, 335), 15),
              0)
        << "step " << step;
  }
  use(*s, click(600, 20));  // a click takes it off too
  EXPECT_EQ(screen_pixels(*s), moved);
}

TEST(mm_orbit, an_orbit_shown_while_the_picture_draws_stays_over_the_rows_drawn_after_it) {
  auto finished = at_map();
  press(*finished, "o");
  auto s = start();
  s->type(enter);
  ASSERT_EQ(s->pass_us(500), outcome::time_passed);  // the first rows only
  ASSERT_EQ(s->pixel(0, 300), 0) << "the lower rows are still to come";
  press(*s, "o");
  EXPECT_EQ(screen_pixels(*s), screen_pixels(*finished));
  EXPECT_EQ(status(*s), status(*finished));
}

// ------------------------------------------------------------------------------ flights

// The map opened at a view, as `mm X Y WIDTH IT` opens it, drawn and waiting.
std::unique_ptr<session> opened_at(const mm::view& v, int iterations) {
  session_options options;
  options.command_line = mm::place_line(mm::place{v, iterations, ""});
  auto s = std::make_unique<session>("mm", options);
  EXPECT_EQ(s->idle(), outcome::idle);
  return s;
}

// The picture without the boxes' outlines: a map opened at a view shows one in its middle.
std::vector<int> picture_off_the_box(const session& s, box_place box, box_place other = first_box) {
  std::vector<int> pixels = screen_pixels(s);
  for (int y = 0; y < 336; ++y)
    for (int x = 0; x < 640; ++x)
      if (on_outline(x, y, box.left, box.top, box.w, box.h) ||
          on_outline(x, y, other.left, other.top, other.w, other.h))
        pixels[y * 640 + x] = -1;
  return pixels;
}

// Seahorse valley's mini copy, reached from the whole set by a flight into the smallest box.
constexpr mm::view above_the_copy{-0.743643887037151, 0.13182590420533, 4.16e-4};
constexpr mm::zoom_box smallest_box{310, 170, 8};

// Runs the program to the middle of a flight's frame, `flight_start` the clock when Z came.
void to_frame(session& s, std::int64_t flight_start, int frame) {
  const std::int64_t at = flight_start + frame * 40000 + 20000;
  ASSERT_EQ(s.pass_us(at - s.time_us()), outcome::time_passed) << "frame " << frame;
}

TEST(mm_flight, every_frame_is_the_picture_of_its_view_down_to_the_mini_copy) {
  auto s = opened_at(above_the_copy, 0);
  press(*s, "------");  // the smallest box, a 32nd as wide: 1.3E-05
  const mm::view to = mm::zoomed(above_the_copy, smallest_box);
  ASSERT_DOUBLE_EQ(to.width, 1.3e-5);
  ASSERT_EQ(mm::flight_frames(mm::default_flight_seconds), 250);
  press(*s, "[");  // 5 s, 125 frames, to keep the test short
  const int frames = mm::flight_frames(mm::default_flight_seconds / 2.0);
  const std::int64_t start = s->time_us();
  s->type("z");  // no view before it: from the whole set
  for (int frame = 0; frame <= frames; frame += 25) {
    to_frame(*s, start, frame);
    const mm::view v = mm::flight_view(mm::whole_set, to, frame, frames);
    auto alone = opened_at(v, 0);
    if (frame == frames) {
      ASSERT_EQ(s->idle(), outcome::idle);
    }
    // The last frame is the map there, with the box back in the middle.
    const box_place box = frame == frames ? box_place{310, 170, 20, 11} : first_box;
    EXPECT_EQ(picture_off_the_box(*s, box), picture_off_the_box(*alone, box)) << "frame " << frame;
    EXPECT_EQ(status(*s), status(*alone)) << "frame " << frame;
  }
  EXPECT_TRUE(box_at(*s, {310, 170, 20, 11})) << "the box again, where it was";

  EXPECT_NE(status(*s).find("width= .000013"), std::string::npos) << status(*s);

  // The geometry: the width by the same factor each frame; the place both views share on the
  // glass stays put.
  const mm::view half = mm::flight_view(mm::whole_set, to, 125, 250);
  EXPECT_NEAR(half.width, std::sqrt(3.5 * 1.3e-5), 1e-12);
  const double s0 = (to.centre_x - mm::whole_set.centre_x) / (3.5 - 1.3e-5);
  EXPECT_NEAR((to.centre_x - half.centre_x) / (half.width - to.width), s0, 1e-9);

  // Shift+Z flies back out to the view before, a fixed maximum kept all the way.
  press(*s, "i");
  press(*s, "1000\r");
  const std::int64_t back = s->time_us();
  s->type("Z");
  to_frame(*s, back, 50);
  const mm::view v = mm::flight_view(to, above_the_copy, 50, frames);
  EXPECT_EQ(picture_off_the_box(*s, first_box),
            picture_off_the_box(*opened_at(v, 1000), first_box));
  ASSERT_EQ(s->idle(), outcome::idle);
  EXPECT_EQ(status(*s),
            "x=-0.7436439          y= 0.1318259          width= .000416      iter= 1000      ");
  s->type("Z");  // and on out to the whole set, which is where the history ends
  ASSERT_EQ(s->idle(), outcome::idle);
  EXPECT_EQ(status(*s),
            "x=-0.750              y= 0.000              width= 3.5          iter= 1000      ");
}

TEST(mm_flight, a_key_stops_it_on_its_frame_and_space_pauses_it) {
  auto s = opened_at(mm::whole_set, 0);
  const mm::view to = mm::zoomed(mm::whole_set, {240, 131, 2});
  const int frames = mm::flight_frames(mm::default_flight_seconds);
  std::int64_t start = s->time_us();
  s->type("z");
  to_frame(*s, start, 60);
  press(*s, " ");
  const std::vector<int> paused = screen_pixels(*s);
  s->pass_us(3000000);  // paused: it waits for a key
  EXPECT_EQ(screen_pixels(*s), paused);
  start = s->time_us();
  s->type(" ");  // on from frame 61, a 25th of a second later
  to_frame(*s, start - 61 * 40000 + 40000, 100);
  const mm::view v100 = mm::flight_view(mm::whole_set, to, 100, frames);
  EXPECT_EQ(picture_off_the_box(*s, first_box),
            picture_off_the_box(*opened_at(v100, 0), first_box));

  press(*s, "x");  // stops on the frame it reached: the map there, its box in the middle
  const mm::view v = mm::flight_view(mm::whole_set, to, 100, frames);
  auto alone = opened_at(v, 0);
  EXPECT_EQ(screen_pixels(*s), screen_pixels(*alone));
  EXPECT_EQ(status(*s), status(*alone));
  s->pass_us(2000000);
  EXPECT_EQ(screen_pixels(*s), screen_pixels(*alone)) << "no frame after the stop";
  press(*s, backspace);  // the flight went into the history as a zoom does
  EXPECT_EQ(screen_pixels(*s), screen_pixels(*opened_at(mm::whole_set, 0)));
}

TEST(mm_flight, brackets_halve_and_double_its_length_from_1_to_80_seconds) {
  auto s = opened_at(mm::whole_set, 0);
  press(*s, "[");
  EXPECT_EQ(status(*s).substr(0, 54), "A flight lasts 5 s: [ halves it, ] doubles it (1 to 80");
  press(*s, "[[[");
  EXPECT_EQ(status(*s).substr(0, 18), "A flight lasts 1 s");
  press(*s, "]]]]]]]]");
  EXPECT_EQ(status(*s).substr(0, 19), "A flight lasts 64 s") << "128 is past the longest";
  press(*s, "[[[[[[");
  EXPECT_EQ(status(*s).substr(0, 18), "A flight lasts 1 s");
  const std::int64_t start = s->time_us();
  s->type("z");
  ASSERT_EQ(s->idle(), outcome::idle);
  EXPECT_NEAR(static_cast<double>(s->time_us() - start), 1e6, 2e4) << "25 frames a second";
}

TEST(mm_flight, w_tours_the_built_in_and_kept_places_resting_on_each) {
  session_options options;
  options.kept_files["places.txt"] = "0.3 0.5 0.01 auto Ours\n";
  auto s = std::make_unique<session>("mm", options);
  ASSERT_EQ(s->idle(), outcome::idle);
  press(*s, enter);
  press(*s, "[[[");  // one-second flights, to keep the test short
  const std::int64_t start = s->time_us();
  s->type("w");
  // A second's flight, then two seconds on the place: the middle of the rest.
  ASSERT_EQ(s->pass_us(start + 2000000 - s->time_us()), outcome::time_passed);
  EXPECT_EQ(status(*s).substr(0, 33), "Tour, 1 of 11: Seahorse valley.  ");
  EXPECT_EQ(picture_off_the_box(*s, first_box),
            picture_off_the_box(*opened_at(mm::built_in_places()[0].where, 0), first_box));
  ASSERT_EQ(s->pass_us(start + 5000000 - s->time_us()), outcome::time_passed);
  EXPECT_EQ(status(*s).substr(0, 28), "Tour, 2 of 11: A seahorse.  ");
  // On to the end: the kept place last.
  ASSERT_EQ(s->pass_us(start + 32000000 - s->time_us()), outcome::time_passed);
  EXPECT_EQ(status(*s).substr(0, 24), "Tour, 11 of 11: Ours.   ");
  EXPECT_EQ(picture_off_the_box(*s, first_box),
            picture_off_the_box(*opened_at({0.3, 0.5, 0.01}, 0), first_box));
  ASSERT_EQ(s->idle(), outcome::idle);
  press(*s, "x");
  EXPECT_EQ(status(*s), status(*opened_at({0.3, 0.5, 0.01}, 0)));

  // A key during a rest ends the tour there.
  const std::int64_t again = s->time_us();
  s->type("w");
  ASSERT_EQ(s->pass_us(again + 2000000 - s->time_us()), outcome::time_passed);
  press(*s, "x");
  s->pass_us(3000000);
  EXPECT_EQ(status(*s).substr(0, 33), "Tour, 1 of 11: Seahorse valley.  ") << "no flight on";
}

// ------------------------------------------------------------------------------ the mouse

TEST(mm_mouse, a_click_moves_the_box_the_wheel_sizes_it_a_double_click_zooms) {
  auto s = at_map();
  use(*s, click(100, 50));  // the middle goes to the pixel's middle, (100.5, 50.5)
  EXPECT_TRUE(box_at(*s, {21, 7, 160, 88}));
  use(*s, wheel(1));  // away: smaller, round the same middle
  EXPECT_TRUE(box_at(*s, {47, 22, 107, 58}));
  const auto bells = s->bells();
  use(*s, wheel(-2));  // towards: two sizes larger, stopped by the edges
  EXPECT_TRUE(box_at(*s, {0, 0, 213, 117}));
  use(*s, wheel(-5));  // past the largest: as far as it goes, no bell
  EXPECT_TRUE(box_at(*s, {0, 0, 320, 175}));
  EXPECT_EQ(s->bells(), bells);
  use(*s, wheel(3));
  use(*s, click(320, 175, true));  // a double click zooms round the box there: (320.5, 176)
  EXPECT_EQ(s->text_at(25, 52, 8), ".5833333");
  EXPECT_EQ(wrong_pixels(*s, -0.75 + 0.5 * 3.5 / 640, -1.0 * 2.625 / 350, 3.5 / 6, 295,
                         {267, 146, 107, 58}),
            0);
}

// The frames of a hold that the width on the status line stands for, from `width` at its start.
int held_frames(const session& s, double width) {
  const std::string line = status(s);
  const double now = std::stod(line.substr(line.find("width=") + 6));
  return static_cast<int>(std::lround(mm::flight_frames_per_second * std::log2(width / now)));
}

TEST(mm_mouse, a_held_button_zooms_toward_the_pointer_frame_by_frame_until_released) {
  using kind = platform::mouse_event::kind;
  auto s = opened_at(mm::whole_set, 0);
  const std::int64_t pressed = s->time_us();
  s->mouse(click(100, 50));  // held: no release
  ASSERT_EQ(s->pass_us(150000), outcome::time_passed);
  EXPECT_EQ(status(*s), status(*opened_at(mm::whole_set, 0))) << "no zoom before the delay";
  // A second of zooming: the width halved, the frame the exact picture of its view.
  ASSERT_EQ(s->pass_us(pressed + 1300000 + 20000 - s->time_us()), outcome::time_passed);
  const int k = held_frames(*s, 3.5);
  EXPECT_NEAR(k, 25, 1);
  const mm::view mid = mm::held_view(mm::whole_set, 100, 50, k, true);
  auto alone = opened_at(mid, 0);
  EXPECT_EQ(picture_off_the_box(*s, first_box), picture_off_the_box(*alone, first_box));
  EXPECT_EQ(status(*s), status(*alone));
  // The point under the pointer stays put.
  const mm::point before = mm::pixel_point(mm::whole_set, 100, 50);
  const mm::point after = mm::pixel_point(mid, 100, 50);
  EXPECT_NEAR(after.x, before.x, 1e-12);
  EXPECT_NEAR(after.y, before.y, 1e-12);

  // Moving while held: on toward the place under the pointer now.
  s->mouse({kind::move, 500, 300, 1, 0});
  ASSERT_EQ(s->pass_us(500000), outcome::time_passed);
  s->mouse({kind::release, 500, 300, 1, 0});
  ASSERT_EQ(s->idle(), outcome::idle);
  const std::vector<int> stopped = screen_pixels(*s);
  const std::string stopped_status = status(*s);
  const int total = held_frames(*s, 3.5);
  EXPECT_NEAR(total - k, 12, 2);
  // The move is taken by the frame after the one looked at, or the one after that.
  bool found = false;
  for (int k1 = k; k1 <= k + 2 && !found; ++k1) {
    const mm::view v =
        mm::held_view(mm::held_view(mm::whole_set, 100, 50, k1, true), 500, 300, total - k1, true);
    auto there = opened_at(v, 0);
    found =
        status(*there) == stopped_status && picture_off_the_box(*s, {421, 248, 160, 88}) ==
                                                picture_off_the_box(*there, {421, 248, 160, 88});
  }
  EXPECT_TRUE(found) << "the last frame is the picture of the view it reached";
  EXPECT_TRUE(box_at(*s, {421, 248, 160, 88})) << "the box round the pointer, above the status";

  // Released, it stays on the frame reached, which went into the history as a zoom does.
  ASSERT_EQ(s->pass_us(2000000), outcome::time_passed);
  EXPECT_EQ(screen_pixels(*s), stopped);
  press(*s, backspace);
  EXPECT_EQ(status(*s), status(*opened_at(mm::whole_set, 0)));

  // The right button zooms away, the width doubling each second.
  const mm::view deep{-0.75, 0.1, 0.05};
  auto out = opened_at(deep, 0);
  const std::int64_t right = out->time_us();
  out->mouse({kind::click, 320, 175, 3, 0});
  ASSERT_EQ(out->pass_us(right + 1300000 + 20000 - out->time_us()), outcome::time_passed);
  out->mouse({kind::release, 320, 175, 3, 0});
  ASSERT_EQ(out->idle(), outcome::idle);
  const int back = -held_frames(*out, 0.05);
  EXPECT_NEAR(back, 25, 1);
  auto wider = opened_at(mm::held_view(deep, 320, 175, back, false), 0);
  EXPECT_EQ(picture_off_the_box(*out, {241, 132, 160, 88}),
            picture_off_the_box(*wider, {241, 132, 160, 88}));
  EXPECT_EQ(status(*out), status(*wider));
}

TEST(mm_mouse, a_hold_ends_at_the_narrowest_width_with_the_bell) {
  const mm::view v = mm::held_view({-0.75, 0.1, 4e-13}, 0, 0, 25, true);
  EXPECT_EQ(v.width, mm::smallest_width);
  EXPECT_EQ(mm::held_view({0, 0, 8}, 639, 349, 25, false).width, mm::largest_width);
  const mm::view edge = mm::held_view({9.9, -9.9, 8}, 0, 0, 25, false);
  EXPECT_EQ(edge.centre_x, mm::farthest_centre);
  EXPECT_EQ(edge.centre_y, -mm::farthest_centre);

  auto s = opened_at({-0.75, 0.1, 4e-13}, 0);
  const auto bells = s->bells();
  s->mouse(click(320, 175));  // held, and never released: it stops at the end by itself
  ASSERT_EQ(s->idle(), outcome::idle);
  EXPECT_EQ(s->bells(), bells + 1);
  EXPECT_NE(status(*s).find("width= 3.5E-13"), std::string::npos) << status(*s);
}

TEST(mm_mouse, programs_that_read_no_mouse_see_none) {
  auto s = start();  // the title screen reads keys only
  s->mouse(click(10, 10));
  EXPECT_EQ(s->keys_left(), 0u);
  press(*s, enter);
  use(*s, click(100, 50));
  EXPECT_EQ(s->keys_left(), 0u) << "the map reads it";
  EXPECT_TRUE(box_at(*s, {21, 7, 160, 88}));
}

// ------------------------------------------------------------------------------ colour keys

TEST(mm_colours, b_steps_the_band_width_f_smooth_c_turns_the_colours) {
  auto s = at_map();
  const auto colours_now = [&](mm::colouring c) {
    int wrong = 0;
    for (int y = 0; y < 130; y += 5)
      for (int x = 0; x < 640; x += 5) {
        const auto p = reference_point(-0.75, 0, 3.5, x, y);
        wrong += s->pixel(x, y) != mm::pixel_colour(mm::map_escape(p.real(), p.imag(), 256), c);
      }
    return wrong;
  };
  press(*s, "bb");
  EXPECT_EQ(colours_now({4, false, 0}), 0);
  press(*s, "bbb");  // 8, 16, and 1 again
  EXPECT_EQ(colours_now({1, false, 0}), 0);
  press(*s, "f");
  EXPECT_EQ(colours_now({1, true, 0}), 0);
  press(*s, "f");
  EXPECT_EQ(colours_now({}), 0) << "today's colours again";

  s->type("c");
  s->pass_ms(400);  // about six steps of the turning
  int turn = -1;
  for (int k = 0; k < 15; ++k)
    if (colours_now({1, false, k}) == 0) turn = k;
  EXPECT_GE(turn, 4);
  EXPECT_LE(turn, 8);
  press(*s, "c");
  s->pass_ms(400);
  EXPECT_EQ(colours_now({1, false, turn}), 0) << "stopped where it was";
}

// ------------------------------------------------------------------------------ what it says

TEST(mm_says, coordinates_to_the_decimals_the_width_needs_from_the_exact_value) {
  struct case_ {
    double value;
    int decimals;
    const char* text;
  };
  for (const case_ c : {
           case_{-0.75, 3, "-0.750"},
           case_{0, 3, " 0.000"},
           case_{-1e-9, 3, " 0.000"},   // no sign on a zero
           case_{0.0625, 3, " 0.063"},  // an exact half: away from zero
           case_{-0.0625, 3, "-0.063"},
           case_{9.99996, 4, "10.0000"},  // the carry runs past the point
           case_{-10, 3, "-10.000"},
           case_{10, 3, "10.000"},
           case_{-14.5, 3, "-14.500"},  // off the map's edge
           // The 17th significant digit, which a 16-digit value drops: 0.5 pixel at 3.5E-13 wide.
           case_{-1.7548776662466927, 16, "-1.7548776662466927"},
           case_{-1.4011551890920506, 16, "-1.4011551890920506"},
           case_{-1.9999999999999998, 16, "-1.9999999999999998"},
           case_{0.13182590420533, 16, " 0.1318259042053300"},
           // Too wide for 19 columns: 10 loses a decimal, a zero.
           case_{-10, 16, "-10.000000000000000"},
       })
    EXPECT_EQ(mm::coordinate_text(c.value, c.decimals, 19), c.text) << c.value;

  // Against the C library's exact rounding (which differs only on exact halves, which values
  // drawn at random across the map are not), carries over nines included.
  std::mt19937_64 random(31);
  std::uniform_real_distribution<double> across(-20, 20);
  for (int i = 0; i < 20000; ++i) {
    const double value =
        i % 2 ? across(random) : std::nearbyint(across(random) * 1e6) / 1e6 - 5e-13;
    const int decimals = 3 + i % 14;
    char expected[64];
    std::snprintf(expected, sizeof expected, "%*.*f", 3 + decimals, decimals, value);
    std::string want = expected;
    const std::size_t minus = want.find('-');
    if (minus != std::string::npos && want.find_first_of("123456789") == std::string::npos)
      want[minus] = ' ';  // no sign on a zero
    ASSERT_EQ(mm::coordinate_text(value, decimals, 40), want) << value << " to " << decimals;
  }
}

TEST(mm_says, ordinals_for_every_number) {
  struct case_ {
    long long n;
    const char* text;
  };
  for (const case_ c :
       {case_{1, "1st"},     case_{2, "2nd"},       case_{3, "3rd"},       case_{4, "4th"},
        case_{10, "10th"},   case_{11, "11th"},     case_{12, "12th"},     case_{13, "13th"},
        case_{14, "14th"},   case_{21, "21st"},     case_{22, "22nd"},     case_{23, "23rd"},
        case_{101, "101st"}, case_{102, "102nd"},   case_{111, "111th"},   case_{112, "112th"},
        case_{113, "113th"}, case_{1000, "1000th"}, case_{1001, "1001st"}, case_{50011, "50011th"}})
    EXPECT_EQ(mm::ordinal(c.n), c.text);

  // K says it: a file of 20 places, and the view kept is the 21st.
  testing_support::session_options options;
  for (int i = 0; i < 20; ++i) options.kept_files["places.txt"] += "-0.75 0.1 0.05\n";
  auto s = mm_session(options);
  press(*s, enter + "k");
  EXPECT_EQ(status(*s).substr(0, 61),
            "Kept in places.txt, the 21st place there; P lists the places.");
}

TEST(mm_says, the_status_line_at_the_edge_of_the_map_and_at_the_smallest_width) {
  struct case_ {
    const char* place;
    const char* status;
  };
  for (const case_ c : {
           case_{
               "-10 0 1",
               "x=-10.000             y= 0.000              width= 1            iter= 275 auto  "},
           case_{
               "10 -10 1",
               "x=10.000              y=-10.000             width= 1            iter= 275 auto  "},
           // 5.5E-16 a pixel: 16 decimals, each the centre's own.
           case_{
               "-1.7548776662466927 -0.0000000000001234 3.5E-13",
               "x=-1.7548776662466927 y=-0.0000000000001234 width= 3.5E-13      iter= 11072 auto"},
           case_{
               "-10 -10 3.5E-13 32000",
               "x=-10.000000000000000 y=-10.000000000000000 width= 3.5E-13      iter= 32000     "},
       }) {
    testing_support::session_options options;
    options.command_line = c.place;
    auto s = mm_session(options);
    EXPECT_EQ(status(*s), c.status) << c.place;
  }
}

TEST(mm_says, the_credits_say_what_the_map_keeps) {
  auto s = start();
  press(*s, "q");
  EXPECT_EQ(s->text_at(11, 40, 8), "chaoslab");
  EXPECT_EQ(s->text_at(14, 40, 32), "Every picture is computed as you");
  EXPECT_EQ(s->text_at(15, 40, 30), "watch. Only places are kept: K");
  EXPECT_EQ(s->text_at(16, 40, 30), "adds one to places.txt in your");
  EXPECT_EQ(s->text_at(17, 40, 26), "data folder, P reads them.");
  EXPECT_EQ(s->text_at(19, 40, 30), "Thank you for exploring chaos!");
  EXPECT_EQ(s->text_at(22, 65, 7), "<Enter>");
}

TEST(mm_says, the_list_of_a_long_places_file_keeps_its_columns_and_its_note_whole_words) {
  // 1200 lines: 1150 places, 50 that are none.
  testing_support::session_options options;
  std::string& file = options.kept_files["places.txt"];
  std::vector<int> bad;
  for (int line = 1; line <= 1200; ++line) {
    if (line % 24 == 3) {
      file += "no place here\n";
      bad.push_back(line);
    } else {
      file += line == 1199 ? "3.0517578125E-05 -0.75 1.5E-05 Near 0\n" : "-0.75 0.1 0.05\n";
    }
  }
  ASSERT_EQ(bad.size(), 50u);
  options.command_line = "-0.75 0 3.5";
  auto s = mm_session(options);
  press(*s, "p");
  const std::string note = s->row(22).substr(2);
  EXPECT_EQ(note.substr(0, 30), "places.txt: lines 3, 27, 51, 7");
  const std::size_t end = note.find(" more are no places, skipped.");
  ASSERT_NE(end, std::string::npos) << note;
  EXPECT_EQ(note.find_first_not_of(' ', end + 29), std::string::npos) << "nothing cut after it";
  // The numbers it names are the first bad lines, then how many more.
  int named = 0;
  for (std::size_t at = 18; at < note.size() && std::isdigit(note[at]);) {
    const std::size_t stop = note.find_first_of(", ", at);
    EXPECT_EQ(std::stoi(note.substr(at, stop - at)), bad[static_cast<std::size_t>(named)]);
    ++named;
    at = note[stop] == ',' ? stop + 2 : note.size();
  }
  EXPECT_GT(named, 3);
  EXPECT_NE(note.find(" and " + std::to_string(50 - named) + " more"), std::string::npos) << note;

  // 1160 places: four columns for the numbers, which the name gives up; the rest stays.
  EXPECT_EQ(s->text_at(4, 8, 5), "Place");
  EXPECT_EQ(s->text_at(4, 49, 1), "x");
  EXPECT_EQ(s->text_at(5, 2, 36), "   1  Seahorse valley               ");
  std::string pages;
  for (int i = 0; i < 73; ++i) pages += std::string("\0Q", 2);  // PgDn to the last
  press(*s, pages);
  for (int r = 5; r <= 20; ++r) {
    const int number = 1140 + r;  // 1145 to 1160
    const std::string numbers =
        number == 1159 ? "Near 0                       3.0517578e-05         -0.75  1.5e-05"
                       : "Kept place                           -0.75           0.1     0.05";
    EXPECT_EQ(s->text_at(r, 2, 77), std::to_string(number) + "  " + numbers + "  auto");
  }
}

// ------------------------------------------------------------------------------ the rows

TEST(mm_rows, q_or_esc_during_a_long_picture_stops_every_row_before_the_credits) {
  // Near the Feigenbaum point at 32000 iterations most pixels take every step: the picture takes
  // seconds on every core, a row a good part of one.
  for (const std::string& key : {std::string("q"), escape}) {
    testing_support::session_options options;
    options.command_line = "-1.4011551890920506 0 1E-9 32000";
    auto s = std::make_unique<session>("mm", options);
    ASSERT_EQ(s->pass_us(30), outcome::time_passed);  // a poll after each row: three rows
    EXPECT_GT(platform::row_pool::rows_computing(), 0) << "the rows below are under way";
    s->type(key);
    ASSERT_EQ(s->idle(), outcome::idle);
    EXPECT_EQ(s->text_at(11, 40, 8), "chaoslab") << "the credits";
    EXPECT_EQ(platform::row_pool::rows_computing(), 0) << "no row computed behind them";
    s->type(enter);
    s->idle();
    EXPECT_EQ(s->started_program(), "menu.exe");
  }
}

// The pace is for a picture that grows: the kept picture painted again in new colours, or the box
// moved over it, takes no time at a slowed pace.
TEST(mm_pace, new_colours_and_the_box_repaint_at_once_when_slowed) {
  auto s = at_map();
  s->memory().pace_rate = 1000;
  const struct {
    const char* what;
    void (*act)(session&);
  } repaints[] = {
      {"band widths", [](session& at) { at.type("b"); }},
      {"smooth colours", [](session& at) { at.type("f"); }},
      {"the box moved", [](session& at) { at.type_key(platform::keys::right); }},
  };
  for (const auto& r : repaints) {
    const std::int64_t before = s->time_us();
    r.act(*s);
    ASSERT_EQ(s->idle(), outcome::idle) << r.what;
    EXPECT_LT(s->time_us() - before, 100000) << r.what;
  }
}
