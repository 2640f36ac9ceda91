#include "mm/mm.h"

#include <gtest/gtest.h>

#include <array>
#include <complex>
#include <memory>
#include <string>

#include "tests/session.h"

namespace {

using testing_support::session;
using outcome = platform::driver::outcome;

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

TEST(mm_pages, two_framed_pages_from_the_title_and_from_the_map) {
  auto s = start();
  press(*s, "e");
  for (int page = 1; page <= 2; ++page) {
    EXPECT_EQ(s->text_at(24, 3, 8), page == 1 ? "(1 of 2)" : "(2 of 2)");
    EXPECT_EQ(s->foreground(24, 3), 9);
    EXPECT_EQ(s->text_at(25, 65, 7), "<Enter>");
    EXPECT_EQ(s->text_at(1, 1, 1), "\u2554");
    for (int r = 2; r <= 24; ++r) {
      EXPECT_EQ(s->text_at(r, 1, 1), "\u2551") << "page " << page << " row " << r;
      EXPECT_EQ(s->text_at(r, 80, 1), "\u2551") << "page " << page << " row " << r;
    }
    press(*s, page == 1 ? escape : " ");
  }
  EXPECT_EQ(s->text_at(4, 31, 18), "The Mandelbrot Map") << "back at the title";

  // From the map the pages come back to the same picture and status line.
  press(*s, enter + "e");
  EXPECT_EQ(s->mode(), 0);
  EXPECT_EQ(s->text_at(3, 21, 41), "The Mandelbrot Set  :  One Rule, Repeated");
  press(*s, enter + enter);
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
            "x=-0.750              y= 0.000              width= 3.5          iter= 256       ");
  EXPECT_EQ(s->foreground(25, 1), 7);
  EXPECT_EQ(s->foreground(25, 3), 15);
}

TEST(mm_map, a_key_typed_while_drawing_is_answered_within_a_row) {
  auto s = start();
  press(*s, enter + "i");
  EXPECT_EQ(s->text_at(25, 1, 42), "New maximum, 16 to 32000 (Enter keeps it)?");
  EXPECT_EQ(s->pixel(0, 0), 1) << "the first row was drawn";
  EXPECT_EQ(s->count_pixels(0, 10, 639, 100, 0), 640 * 91) << "the rest was not";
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
  press(*s, up + enter);  // the quarter box 11 pixels up: middle at (320, 164)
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
    EXPECT_EQ(s->text_at(13, 40, 8), "chaoslab") << keys;
    EXPECT_FALSE(s->ended());
    s->type(enter);
    s->idle();
    EXPECT_TRUE(s->ended());
    EXPECT_EQ(s->started_program(), "menu.exe");
  }
}
