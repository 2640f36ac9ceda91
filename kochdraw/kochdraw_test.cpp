/*
 * Drives the Koch snowflake program through simulated sessions and checks what it shows, when, and
 * how it ends. Most tests type keys, let the session run until the program waits or ends, then
 * read pixels, text cells, line counts or the session's clock. The helpers at the top bring a
 * session to the level-0 picture and compare text and pixel rows; a separate curve built with
 * complex numbers serves as the reference for levels 2 and 3. The model functions are tested
 * directly, without a session. Keys must go in one at a time unless a test means to interrupt a
 * drawing, since a waiting key cuts levels 2 and up short.
 */
#include "kochdraw/kochdraw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <memory>
#include <numbers>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/font.h"
#include "tests/session.h"

namespace {

using platform::machine;
using testing_support::session;
using testing_support::session_options;
using outcome = platform::driver::outcome;

const std::string enter = "\r", escape = "\x1b";

// A build past its credit screen, at the level-0 picture.
std::unique_ptr<session> at_initiator(const std::string& build = "kochdraw",
                                      session_options options = {}) {
  auto s = std::make_unique<session>(build, std::move(options));
  // EXPECT rather than ASSERT, because a fatal GoogleTest assertion returns with no value and this
  // function has to return the session.
  EXPECT_EQ(s->idle(), outcome::idle);
  s->type(enter);
  EXPECT_EQ(s->idle(), outcome::idle);
  return s;
}

// Presses a key and lets the program draw until it waits again. One key at a time: a key typed
// ahead would stop the drawing of the next level.
void press(session& s, const std::string& key) {
  // A failing ASSERT here leaves press only; the calling test carries on with its next statement.
  s.type(key);
  ASSERT_EQ(s.idle(), outcome::idle);
}

void press_enters(session& s, int n) {
  for (int i = 0; i < n; ++i) press(s, enter);
}

// The program itself on a session, with its curve in reach for counting lines.
class counted_program {
 public:
  // The lambda keeps this and stores a pointer to a program object that is local to the running
  // session. The counted_program must therefore stay where it was built, and lines() may be called
  // only until run() returns, which is why tests that end the program use a plain session.
  counted_program()
      : s_(
            [this](machine& m) {
              kochdraw::kochdraw k(m, kochdraw::build_a_pauses);
              program_ = &k;
              return k.run();
            },
            module("kochdraw")) {
    EXPECT_EQ(s_.idle(), outcome::idle);
    press(s_, enter);
  }
  session& s() { return s_; }
  // Read while the program is parked, between two runs of the driver.
  std::int64_t lines() const { return program_->curve().lines_drawn(); }

 private:
  static session_options module(const std::string& name) {
    session_options o;
    o.module = name;
    return o;
  }
  // Declared before s_ because members are initialised in this order: the null is in place before
  // the session exists and cannot overwrite the pointer that the lambda stores.
  kochdraw::kochdraw* program_ = nullptr;
  session s_;
};

// The screen's pixels of rows y1 to y2.
std::vector<int> rows_of(const session& s, int y1, int y2) {
  // Row after row, both y1 and y2 included, 640 values each. A caller that starts at row 0 can
  // find pixel (x, y) at index y * 640 + x, as the circle test does.
  std::vector<int> out;
  for (int y = y1; y <= y2; ++y)
    for (int x = 0; x < 640; ++x) out.push_back(s.pixel(x, y));
  return out;
}

// The text is shown in graphics text with its top left at (x, y): its glyph pixels in the colour,
// every other pixel of its box black.
bool text_shown(const session& s, int x, int y, const std::string& text, int colour) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto& glyph = platform::font_8x8[static_cast<unsigned char>(text[i])];
    for (int gy = 0; gy < 8; ++gy)
      for (int gx = 0; gx < 8; ++gx) {
        // The high bit of a glyph byte is its leftmost pixel: gx 0 tests 0x80 and gx 7 tests 0x01.
        // Unlit bits must be black on the screen, so remains of an earlier character in the same
        // box make the check fail.
        const bool on = (glyph[static_cast<std::size_t>(gy)] & (0x80 >> gx)) != 0;
        if (s.pixel(x + 8 * static_cast<int>(i) + gx, y + gy) != (on ? colour : 0)) return false;
      }
  }
  return true;
}

struct pixel_point {
  int x, y;
};
using polyline = std::vector<pixel_point>;

// The level-1 screen polylines: sides 0 and 2 as the program's description lists them, side 1
// the mirror image of side 0, each in the order the program walks it.
const std::vector<polyline> level_1_polylines = {
    {{170, 230}, {220, 166}, {170, 103}, {270, 103}, {320, 40}},
    {{320, 40}, {370, 103}, {470, 103}, {420, 166}, {470, 230}},
    {{470, 230}, {370, 230}, {320, 293}, {270, 230}, {170, 230}},
};

// ------------------------------------------------------------------------------ an independent
// curve

// The Koch curve by complex arithmetic: each segment's thirds, and its middle third turned a
// sixth of a turn to the left, with no angles or turtle.
using cpx = std::complex<long double>;

// Appends 4 to the power of depth segments in walking order, each one starting where the one
// before it ended.
void reference_segments(cpx a, cpx b, int depth, std::vector<std::pair<cpx, cpx>>& out) {
  if (depth == 0) {
    out.emplace_back(a, b);
    return;
  }
  const cpx third = (b - a) / 3.0L;
  const cpx p1 = a + third, p3 = a + 2.0L * third;
  // With y growing upwards, multiplying by a unit number at a third of pi turns 60 degrees to the
  // left. On side 0 the third is (50, 86.667), which turns into (-50.056, 86.634); added to p1
  // (-100, 11.667) it gives the tip (-150.056, 98.301), the value the turtle test lists.
  const cpx p2 = p1 + third * std::polar(1.0L, std::numbers::pi_v<long double> / 3);
  reference_segments(a, p1, depth - 1, out);
  reference_segments(p1, p2, depth - 1, out);
  reference_segments(p2, p3, depth - 1, out);
  reference_segments(p3, b, depth - 1, out);
}

// The pixels a level covers: every line sampled finely between its rounded end points.
std::set<std::pair<int, int>> reference_pixels(int level) {
  // The corners run clockwise with y upwards, so that a left turn points out of the triangle. In
  // the other order the bumps would grow inwards.
  const cpx corners[] = {{-150, -75}, {0, 185}, {150, -75}};
  std::vector<std::pair<cpx, cpx>> segments;
  for (int i = 0; i < 3; ++i) reference_segments(corners[i], corners[(i + 1) % 3], level, segments);
  // Rounds end points by the same rule as the program, halves away from zero, so both curves join
  // the same pixels and can differ only in how the line between them is filled.
  auto px = [](cpx p) {
    return std::pair<long double, long double>{std::round(p.real() + 320),
                                               std::round(175 - 0.729L * p.imag())};
  };
  std::set<std::pair<int, int>> pixels;
  for (const auto& [a, b] : segments) {
    const auto [x1, y1] = px(a);
    const auto [x2, y2] = px(b);
    // Four samples per pixel of the longer extent leave no gaps. From (170, 230) to (220, 166) the
    // extent is 64, so n is 257. The 1 added keeps n above zero when both ends round to the same
    // pixel, where k / n would otherwise divide by zero.
    const int n = 4 * static_cast<int>(std::max(std::fabs(x2 - x1), std::fabs(y2 - y1))) + 1;
    for (int k = 0; k <= n; ++k) {
      const long double t = static_cast<long double>(k) / n;
      pixels.emplace(static_cast<int>(std::round(x1 + t * (x2 - x1))),
                     static_cast<int>(std::round(y1 + t * (y2 - y1))));
    }
  }
  return pixels;
}

// Accepts the 3 by 3 block around (x, y), because a line routine and fine sampling may pick
// different neighbours where the ideal line passes between two pixels.
bool near_one_of(const std::set<std::pair<int, int>>& pixels, int x, int y) {
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -1; dy <= 1; ++dy)
      if (pixels.contains({x + dx, y + dy})) return true;
  return false;
}

}  // namespace

// ------------------------------------------------------------------------------ the model

TEST(kochdraw_model, screen_mapping_takes_halves_away_from_zero) {
  EXPECT_EQ(kochdraw::screen_x(0), 320);
  EXPECT_EQ(kochdraw::screen_x(0.5), 321);       // 320.5: away from zero, not to even
  EXPECT_EQ(kochdraw::screen_x(-319.5), 1);      // 0.5
  EXPECT_EQ(kochdraw::screen_x(-320.5), -1);     // -0.5
  EXPECT_EQ(kochdraw::screen_x(-150.056), 170);  // the tip of side 0's bump
  EXPECT_EQ(kochdraw::screen_y(0), 175);
  EXPECT_EQ(kochdraw::screen_y(-75), 230);
  EXPECT_EQ(kochdraw::screen_y(185), 40);
  EXPECT_EQ(kochdraw::screen_y(-161.603), 293);
}

// The range from -90 to 270 comes from an arctangent with 180 added for leftward segments: (-1, 1)
// gives -45 + 180 = 135. Side 0 heads about 60.02 degrees, not 60, since the initiator is 260 high
// on a base of 300 and so not quite equilateral; hence the expected values are computed and not
// written as round numbers.
TEST(kochdraw_model, segment_heading_in_every_direction) {
  struct heading_case {
    double x1, y1, x2, y2, degrees;
  } cases[] = {
      {0, 0, 0, 5, 90},            // exactly vertical, up
      {0, 5, 0, 0, 270},           // and down
      {3, 3, 3, 3, 270},           // no length: not up
      {0, 0, 5, 0, 0},             // right
      {150, -75, -150, -75, 180},  // side 2, right to left
      {-150, -75, 0, 185, std::atan(260.0 / 150) * 180 / std::numbers::pi},  // side 0
      {0, 185, 150, -75, -std::atan(260.0 / 150) * 180 / std::numbers::pi},  // side 1
      {0, 0, -1, 1, 135},
      {0, 0, -1, -1, 225},
      {0, 0, 1, -1, -45},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(kochdraw::segment_heading(c.x1, c.y1, c.x2, c.y2), c.degrees, 1e-9)
        << "(" << c.x1 << ", " << c.y1 << ") to (" << c.x2 << ", " << c.y2 << ")";
}

TEST(kochdraw_model, level_1_points_and_their_pixels) {
  struct side_case {
    double x1, y1, x2, y2;
    double px[5], py[5];
    polyline pixels;
    // The walk turns 60 to the left and then 120 to the right, and does not turn back after P3, so
    // it ends 60 below the segment's own heading: 180 - 60 = 120 for side 2.
    double last_heading;
  } sides[] = {
      {-150,
       -75,
       0,
       185,
       {-150, -100, -150.056, -50, 0},
       {-75, 11.667, 98.301, 98.333, 185},
       level_1_polylines[0],
       std::atan(260.0 / 150) * 180 / std::numbers::pi - 60},
      // Side 2 heads 180; its bump turns to 240, then to 120: downwards on the screen.
      {150,
       -75,
       -150,
       -75,
       {150, 50, 0, -50, -150},
       {-75, -75, -161.603, -75, -75},
       level_1_polylines[2],
       120},
  };
  for (const auto& c : sides) {
    // A new turtle for each side, so no position or heading can carry over from the side before.
    kochdraw::turtle t;
    kochdraw::generator_points_row px{}, py{};
    kochdraw::walk_generator(t, c.x1, c.y1, c.x2, c.y2, px, py);
    for (std::size_t i = 0; i < 5; ++i) {
      // The table has three decimals, so a correct point may differ from it by up to half a
      // thousandth.
      EXPECT_NEAR(px[i], c.px[i], 5e-4) << "P" << i << " of the side from x " << c.x1;
      EXPECT_NEAR(py[i], c.py[i], 5e-4) << "P" << i << " of the side from x " << c.x1;
      EXPECT_EQ(kochdraw::screen_x(px[i]), c.pixels[i].x);
      EXPECT_EQ(kochdraw::screen_y(py[i]), c.pixels[i].y);
    }
    // P4 is the segment's own end point, exactly.
    EXPECT_EQ(px[4], c.x2);
    EXPECT_EQ(py[4], c.y2);
    EXPECT_NEAR(t.heading, c.last_heading, 1e-9);
  }
}

// ------------------------------------------------------------------------------ the levels

TEST(kochdraw_levels, level_0_shows_initiator_triangle_legend_and_cue) {
  session s("kochdraw");
  ASSERT_EQ(s.idle(), outcome::idle);
  EXPECT_EQ(s.mode(), 0);
  EXPECT_EQ(s.text_at(5, 31, 18), "The KOCH Snowflake");
  press(s, enter);
  EXPECT_EQ(s.mode(), 9);
  EXPECT_TRUE(text_shown(s, 0, 0, "KOCH snowflake", 15));
  EXPECT_TRUE(text_shown(s, 0, 10, "Initiator", 15));
  // The three corners, then the midpoints of side 0 and of the base, so lines as well as end
  // points are checked: (170 + 320) / 2 = 245 and (230 + 40) / 2 = 135.
  for (auto [x, y] : {std::pair{170, 230}, {320, 40}, {470, 230}, {245, 135}, {320, 230}})
    EXPECT_EQ(s.pixel(x, y), 15) << x << ", " << y;
  EXPECT_EQ(s.pixel(320, 200), 0);  // the inside is empty
  EXPECT_TRUE(text_shown(s, 0, 300, "Clear screen : ", 7));
  // White marks the choice in force, here "Y". The legend is checked run by run because the
  // colours change and some runs are a few pixels apart: "es/" ends at x 152 but "N" starts at
  // 154.
  EXPECT_TRUE(text_shown(s, 120, 300, "Y", 15));
  EXPECT_TRUE(text_shown(s, 128, 300, "es/", 7));
  EXPECT_TRUE(text_shown(s, 154, 300, "N", 7));
  EXPECT_TRUE(text_shown(s, 163, 300, "o", 7));
  EXPECT_TRUE(text_shown(s, 0, 310, "R", 15));
  EXPECT_TRUE(text_shown(s, 10, 310, "e-start", 7));
  EXPECT_TRUE(text_shown(s, 0, 320, "E", 15));
  EXPECT_TRUE(text_shown(s, 10, 320, "xplain", 7));
  EXPECT_TRUE(text_shown(s, 0, 330, "C", 15));
  EXPECT_TRUE(text_shown(s, 8, 330, "ircle", 7));
  EXPECT_TRUE(text_shown(s, 565, 330, "<Enter>", 15));
}

TEST(kochdraw_levels, level_1_is_the_listed_polylines_to_the_pixel) {
  auto s = at_initiator();
  press(*s, enter);
  EXPECT_TRUE(text_shown(*s, 0, 10, "1", 15));
  EXPECT_TRUE(text_shown(*s, 20, 10, "of 8", 15));
  EXPECT_EQ(s->pixel(320, 230), 0) << "the triangle is cleared away with \"y\"";

  // The same polylines drawn straight through the platform, in the same directions.
  session reference([](machine& m) {
    m.open_graphics();
    for (const polyline& p : level_1_polylines)
      for (std::size_t i = 0; i + 1 < p.size(); ++i)
        m.draw_line(p[i].x, p[i].y, p[i + 1].x, p[i + 1].y);
    // Waiting for a key parks the reference program with its graphics screen still open; returning
    // at once would end the session instead of leaving it idle.
    m.read_key();
    return 0;
  });
  ASSERT_EQ(reference.idle(), outcome::idle);
  // Rows 20 to 299 hold the curve alone: the counter ends at row 17 and the legend starts at row
  // 300.
  EXPECT_EQ(rows_of(*s, 20, 299), rows_of(reference, 20, 299));
}

TEST(kochdraw_levels, levels_2_and_3_agree_with_an_independent_curve_within_a_pixel) {
  auto s = at_initiator();
  for (int level = 1; level <= 3; ++level) {
    press(*s, enter);
    // Level 1 has to be passed through but is already compared pixel by pixel in the test above.
    if (level < 2) continue;
    const auto expected = reference_pixels(level);
    int lit = 0;
    for (int y = 20; y < 300; ++y)
      for (int x = 0; x < 640; ++x)
        if (s->pixel(x, y) == 15) {
          ++lit;
          EXPECT_TRUE(near_one_of(expected, x, y))
              << "level " << level << ": stray (" << x << ", " << y << ")";
        }
    // The second direction of the comparison. The loop above rejects stray pixels but would accept
    // a curve with a side left out; this one needs a lit pixel near each expected one.
    for (const auto& [x, y] : expected) {
      bool found = false;
      for (int dx = -1; dx <= 1 && !found; ++dx)
        for (int dy = -1; dy <= 1 && !found; ++dy) found = s->pixel(x + dx, y + dy) == 15;
      EXPECT_TRUE(found) << "level " << level << ": nothing near (" << x << ", " << y << ")";
    }
    EXPECT_GT(lit, 500);
  }
}

TEST(kochdraw_levels, each_level_draws_three_times_four_to_the_level_lines) {
  counted_program p;
  for (int level = 1; level <= 8; ++level) {
    const std::int64_t before = p.lines();
    press(p.s(), enter);
    // Three sides of 4 to the power of level lines: 3 << 2 = 12 at level 1 and 3 << 16 = 196608 at
    // level 8. Taking the difference leaves out lines counted in earlier passes.
    EXPECT_EQ(p.lines() - before, 3 << (2 * level)) << "level " << level;
  }
  EXPECT_TRUE(text_shown(p.s(), 0, 10, "8", 15));
}

TEST(kochdraw_levels, a_key_during_level_8_stops_within_one_group_per_side_then_acts) {
  counted_program p;
  press_enters(p.s(), 7);
  const std::int64_t start = p.lines();
  // Typed without waiting for idle, so that the test regains control while level 8 is still being
  // drawn. One side of that level is 4 to the power of 8 = 65536 lines, the limit used below.
  p.s().type(enter);
  ASSERT_EQ(p.s().pass_ms(100), outcome::time_passed);
  const std::int64_t at_key = p.lines() - start;
  ASSERT_GT(at_key, 0);
  ASSERT_LT(at_key, 65536) << "still on the first side";
  press(p.s(), "c");
  // At most the group under way on the first side, then the first group of each other side.
  const std::int64_t after_key = p.lines() - start - at_key;
  EXPECT_GE(after_key, 2 * 4);
  EXPECT_LE(after_key, 3 * 4);
  EXPECT_EQ(after_key % 4, 0);
  EXPECT_EQ(p.s().pixel(150, 167), 15) << "the key was read as C: the circle";
  EXPECT_TRUE(text_shown(p.s(), 565, 330, "<Enter>", 15));
}

TEST(kochdraw_levels, a_key_typed_ahead_leaves_level_1_whole_and_cuts_level_2_to_a_group_a_side) {
  counted_program p;
  std::int64_t before = p.lines();
  // The "x" is already waiting while the level is drawn. The key loop then reads and ignores it,
  // so nothing is left over for the next press.
  press(p.s(), enter + "x");  // level 1 makes no key test
  EXPECT_EQ(p.lines() - before, 12);
  before = p.lines();
  press(p.s(), enter + "x");  // level 2 tests after each group; every side is still entered
  // A whole level 2 would be 3 * 16 = 48 lines.
  EXPECT_EQ(p.lines() - before, 3 * 4);
  EXPECT_TRUE(text_shown(p.s(), 0, 10, "2", 15));
}

// One Esc does two jobs: it stops the drawing while it waits, and the key loop then reads the same
// key and leaves the program.
TEST(kochdraw_levels, esc_during_level_8_ends_the_program) {
  auto s = at_initiator();
  press_enters(*s, 7);
  s->type(enter);
  ASSERT_EQ(s->pass_ms(100), outcome::time_passed);
  s->type(escape);
  EXPECT_EQ(s->idle(), outcome::ended);
  EXPECT_EQ(s->exit_code(), 0);
  EXPECT_EQ(s->mode(), 0) << "the graphics screen is closed";
  EXPECT_EQ(s->started_program(), "");
}

TEST(kochdraw_levels, at_a_thousand_operations_a_second_level_5_takes_3_s_and_looks_the_same) {
  auto fast = at_initiator();
  press_enters(*fast, 5);
  auto slow = at_initiator();
  press_enters(*slow, 4);
  // Set only after level 4 is on show, so that just level 5 is slowed. Each line counts as one
  // operation: 3 * 4^5 = 3072 lines at 1000 a second take about 3.07 seconds, and the tolerance is
  // 0.6 seconds either way.
  slow->memory().pace_rate = 1000;
  const std::int64_t start = slow->time_us();
  press(*slow, enter);
  // 3072 lines, and the screen's clear and counter around them.
  EXPECT_NEAR(static_cast<double>(slow->time_us() - start), 3.072e6, 0.2 * 3e6);
  EXPECT_EQ(rows_of(*slow, 0, 349), rows_of(*fast, 0, 349));
}

TEST(kochdraw_levels, esc_during_a_slowed_level_8_ends_the_program_at_once) {
  auto s = at_initiator();
  press_enters(*s, 7);
  s->memory().pace_rate = 100;
  s->type(enter);
  ASSERT_EQ(s->pass_ms(2000), outcome::time_passed);
  const std::int64_t pressed = s->time_us();
  s->type(escape);
  EXPECT_EQ(s->idle(), outcome::ended);
  // At 100 operations a second one line takes 10 ms, so even the 8 lines that the other two sides
  // still draw after a key would need 80 ms at full pace. The 50 ms limit therefore also demands
  // that the pace is dropped once a key waits.
  EXPECT_LT(s->time_us() - pressed, 50000);
  EXPECT_EQ(s->mode(), 0) << "the graphics screen is closed";
}

// ------------------------------------------------------------------------------ the keys

TEST(kochdraw_keys, no_draws_over_the_previous_level_and_shows_at_once) {
  auto s = at_initiator();
  press(*s, "n");
  EXPECT_TRUE(text_shown(*s, 120, 300, "Y", 7));
  EXPECT_TRUE(text_shown(*s, 154, 300, "N", 15));
  press(*s, enter);
  // (320, 230) is the middle of the triangle's base, which level 1 replaces by a bump down to
  // (320, 293). A white pixel there can only be left from level 0.
  EXPECT_EQ(s->pixel(320, 230), 15) << "the triangle stays under level 1";
  EXPECT_EQ(s->pixel(320, 293), 15) << "level 1 is drawn";
  press(*s, enter);
  // The counter's digit is replaced cleanly, as on a cleared screen.
  EXPECT_TRUE(text_shown(*s, 0, 10, "2", 15));
  EXPECT_TRUE(text_shown(*s, 20, 10, "of 8", 15));
  press(*s, "y");
  EXPECT_TRUE(text_shown(*s, 120, 300, "Y", 15));
  EXPECT_TRUE(text_shown(*s, 154, 300, "N", 7));
}

TEST(kochdraw_keys, after_level_8_the_initiator_comes_on_a_cleared_screen_even_with_no) {
  auto fresh = at_initiator();
  auto s = at_initiator();
  press(*s, "n");
  press_enters(*s, 8);
  EXPECT_TRUE(text_shown(*s, 0, 10, "8", 15));
  // The ninth Enter wraps from level 8 to level 0. The comparison stops at row 299 because the
  // legend differs on purpose: here "N" is the white one.
  press(*s, enter);
  EXPECT_EQ(rows_of(*s, 0, 299), rows_of(*fresh, 0, 299));
  EXPECT_TRUE(text_shown(*s, 154, 300, "N", 15)) << "the choice stays \"n\"";
  press(*s, enter);
  EXPECT_TRUE(text_shown(*s, 0, 10, "1", 15));
  EXPECT_EQ(s->pixel(320, 230), 15) << "with \"n\" level 1 again lies over the triangle";
}

TEST(kochdraw_keys, r_at_level_5_shows_level_0_at_once) {
  auto fresh = at_initiator();
  auto s = at_initiator();
  press_enters(*s, 5);
  EXPECT_TRUE(text_shown(*s, 0, 10, "5", 15));
  press(*s, "r");
  EXPECT_EQ(rows_of(*s, 0, 349), rows_of(*fresh, 0, 349));
  press(*s, enter);
  EXPECT_TRUE(text_shown(*s, 0, 10, "1", 15));
}

TEST(kochdraw_keys, upper_case_letters_and_other_keys_do_nothing) {
  auto fresh = at_initiator();
  auto s = at_initiator();
  for (const char* key : {"R", "E", "C", "Y", "N", "x", " ", "1"}) {
    press(*s, key);
    EXPECT_EQ(rows_of(*s, 0, 349), rows_of(*fresh, 0, 349)) << "after " << key;
  }
  EXPECT_EQ(s->mode(), 9);
  // Shows that the ignored keys neither moved the level on nor left anything waiting that would
  // cut or skip this one.
  press(*s, enter);
  EXPECT_TRUE(text_shown(*s, 0, 10, "1", 15));
}

TEST(kochdraw_keys, an_extended_key_is_two_keys) {
  auto fresh = at_initiator();
  auto s = at_initiator();
  s->type_key(platform::keys::f1);  // 0 and 59: both ignored
  s->type_key(platform::keys::up);  // 0 and 72, "H": ignored
  ASSERT_EQ(s->idle(), outcome::idle);
  EXPECT_EQ(rows_of(*s, 0, 349), rows_of(*fresh, 0, 349));
  // The leading 0 is read as a key of its own and ignored, and does not change the meaning of the
  // code after it.
  s->type_key('n');  // the second code is the letter's
  ASSERT_EQ(s->idle(), outcome::idle);
  EXPECT_TRUE(text_shown(*s, 154, 300, "N", 15));
  s->type_key(13);  // and Enter's
  ASSERT_EQ(s->idle(), outcome::idle);
  EXPECT_TRUE(text_shown(*s, 0, 10, "1", 15));
}

TEST(kochdraw_keys, c_draws_the_circle_white_then_black_and_remembers_across_a_clear) {
  auto s = at_initiator();
  const auto before = rows_of(*s, 0, 349);
  press(*s, "c");
  // Round at 4:3: 170 pixels to either side of (320, 167), 124 up and down (the pixels are
  // taller than wide).
  const auto after = rows_of(*s, 0, 349);
  // The bounds start inside out, so the first changed pixel sets all four. Only pixels that differ
  // from the earlier picture count, which keeps the triangle and the texts out of the measurement;
  // 170 * 0.729 = 123.93 gives the 124 rows.
  int left = 640, right = -1, top = 350, bottom = -1;
  for (int y = 0; y < 350; ++y)
    for (int x = 0; x < 640; ++x)
      if (after[static_cast<std::size_t>(y * 640 + x)] !=
          before[static_cast<std::size_t>(y * 640 + x)]) {
        EXPECT_EQ(s->pixel(x, y), 15);
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  EXPECT_EQ(left, 150);
  EXPECT_EQ(right, 490);
  EXPECT_EQ(top, 43);
  EXPECT_EQ(bottom, 291);
  press(*s, "c");
  EXPECT_EQ(s->pixel(150, 167), 0);
  EXPECT_EQ(s->pixel(490, 167), 0);
  press(*s, "c");
  EXPECT_EQ(s->pixel(150, 167), 15);
  press(*s, enter);  // cleared for level 1
  EXPECT_EQ(s->pixel(150, 167), 0);
  // Three presses so far have left the flag at erase, and clearing the screen does not touch it.
  // Black on black shows nothing; the press after this one draws in white again.
  press(*s, "c");  // the flag was not reset: this C draws in black
  EXPECT_EQ(s->pixel(150, 167), 0);
  press(*s, "c");
  EXPECT_EQ(s->pixel(150, 167), 15);
}

TEST(kochdraw_keys, without_graphics_the_first_drawing_ends_the_program) {
  session_options o;
  o.graphics_available = false;
  session s("kochdraw", o);
  ASSERT_EQ(s.idle(), outcome::idle);
  s.type(enter);
  EXPECT_EQ(s.idle(), outcome::ended);
  EXPECT_EQ(s.exit_code(), 1);
  // The platform's message, at the cursor that the credit screen left after its cue.
  std::string screen;
  // The rows are joined without a separator, so the message is found wherever it starts, even if
  // it runs on into the next row.
  for (int r = 1; r <= 25; ++r) screen += s.row(r);
  EXPECT_NE(screen.find("Graphics not initialised"), std::string::npos);
}

// ------------------------------------------------------------------------------ the explanation

namespace {

// Rows of a text page: the empty ones, and those that start a paragraph four spaces in.
void expect_paragraphs(const session& s, const std::set<int>& empty, const std::set<int>& first) {
  for (int r = 7; r <= 22; ++r) {
    const std::string row = s.row(r);
    if (empty.contains(r)) {
      EXPECT_EQ(row, std::string(80, ' ')) << "row " << r;
      continue;
    }
    const std::string indent = first.contains(r) ? "    " : "  ";
    EXPECT_EQ(row.substr(0, indent.size()), indent) << "row " << r;
    // Makes the indent exact: without this check a row indented by four spaces would also pass as
    // one indented by two.
    EXPECT_NE(row[indent.size()], ' ') << "row " << r;
    EXPECT_EQ(row[79], ' ') << "row " << r << " is longer than 79 characters";
    EXPECT_EQ(s.foreground(r, 5), 0);
    EXPECT_EQ(s.background(r, 5), 7);
  }
}

void expect_title_panel(const session& s) {
  EXPECT_EQ(s.mode(), 0);
  EXPECT_EQ(s.background(2, 3), 1);
  EXPECT_EQ(s.background(4, 77), 1);
  // Columns 3 to 77 of rows 2 to 4 are the panel. Its black shadow lies one row down and one
  // column to the right, which leaves (2, 78) and (5, 3) in the page's grey.
  EXPECT_EQ(s.background(2, 78), 7);
  EXPECT_EQ(s.background(3, 78), 0);
  EXPECT_EQ(s.background(5, 78), 0);
  EXPECT_EQ(s.background(5, 3), 7);
  EXPECT_EQ(s.text_at(3, 33, 14), "Fractal Curves");
  EXPECT_EQ(s.foreground(3, 33), 15);
  EXPECT_EQ(s.text_at(24, 70, 7), "<Enter>");
  EXPECT_EQ(s.background(1, 1), 7);
}

}  // namespace

TEST(kochdraw_explanation, two_text_pages_that_only_enter_turns) {
  auto s = at_initiator();
  press(*s, "e");
  expect_title_panel(*s);
  expect_paragraphs(*s, {8, 13, 17}, {7, 9, 14, 18});
  const std::string first = s->row(9);
  for (const std::string& key : {escape, std::string("x"), std::string(" ")}) {
    press(*s, key);
    EXPECT_EQ(s->row(9), first) << "a key other than Enter turned the page";
  }
  press(*s, enter);
  expect_title_panel(*s);
  expect_paragraphs(*s, {14, 16, 18}, {7, 15, 19});
  EXPECT_EQ(s->text_at(17, 1, 3), "  -");
  EXPECT_NE(s->row(19).find("\"fractal dimension\""), std::string::npos);
  press(*s, escape);
  EXPECT_EQ(s->mode(), 0);
  press(*s, enter);
  EXPECT_EQ(s->mode(), 9);
  EXPECT_TRUE(text_shown(*s, 70, 147, "Generator =", 15));
  EXPECT_TRUE(text_shown(*s, 70, 247, "Initiator =", 15));
  EXPECT_TRUE(text_shown(*s, 565, 330, "<Enter>", 15));
  // The generator's flat parts lie on row 150 with the bump's tip at (400, 100), and (375, 125) is
  // halfway up its right-hand rise; the initiator is the straight line on row 250.
  for (auto [x, y] : {std::pair{250, 150},
                      {350, 150},
                      {375, 125},
                      {400, 100},
                      {550, 150},
                      {250, 250},
                      {400, 250},
                      {550, 250}})
    EXPECT_EQ(s->pixel(x, y), 15) << x << ", " << y;
}

// One build with the time, in milliseconds of the session's clock, that each of its two animations
// has to take.
struct build_case {
  std::string build;
  std::int64_t thirds_ms, slide_ms;
};

// GoogleTest finds this overload through the parameter's type, so it has to stay in the same
// namespace as build_case.
void PrintTo(const build_case& c, std::ostream* os) { *os << c.build; }

class kochdraw_builds : public ::testing::TestWithParam<build_case> {};

TEST_P(kochdraw_builds, animations_take_their_builds_pauses) {
  const build_case& c = GetParam();
  auto fresh = at_initiator(c.build);
  auto s = at_initiator(c.build);
  press(*s, "e");
  press_enters(*s, 2);

  std::int64_t t = s->time_us();
  s->type(enter);
  // Stops 1 ms into the animation, the moment when the answered cue can be seen in dark grey; once
  // the program is idle again the cue is white.
  ASSERT_EQ(s->pass_ms(1), outcome::time_passed);
  EXPECT_TRUE(text_shown(*s, 565, 330, "<Enter>", 8)) << "the answered cue turns dark grey";
  ASSERT_EQ(s->idle(), outcome::idle);
  // An exact comparison, so the pauses have to account for all of the time: drawing must cost none
  // on this clock. A change to a pause or to the number of steps has to be made in the table below
  // as well.
  EXPECT_EQ(s->time_us() - t, c.thirds_ms * 1000) << "show_thirds";
  EXPECT_TRUE(text_shown(*s, 565, 330, "<Enter>", 15));
  // From 90 to 285 in steps of 5 there are 40 dots in each column, one for each step of the
  // animation.
  for (int y = 90; y <= 285; y += 5) {
    EXPECT_EQ(s->pixel(350, y), 15) << y;
    EXPECT_EQ(s->pixel(450, y), 15) << y;
  }
  EXPECT_TRUE(text_shown(*s, 300, 80, "1/3", 15));
  EXPECT_TRUE(text_shown(*s, 400, 80, "1/3", 15));
  EXPECT_TRUE(text_shown(*s, 500, 80, "1/3", 15));

  t = s->time_us();
  press(*s, enter);
  EXPECT_EQ(s->time_us() - t, c.slide_ms * 1000) << "slide_generator";
  EXPECT_TRUE(text_shown(*s, 565, 330, "<Enter>", 15));
  // The guide dots the moving shape wiped out are back.
  for (int y = 150; y <= 245; y += 5) {
    EXPECT_EQ(s->pixel(350, y), 15) << y;
    EXPECT_EQ(s->pixel(450, y), 15) << y;
  }
  // The generator lies on the initiator, whose middle third has gone.
  EXPECT_EQ(s->pixel(400, 200), 15);
  EXPECT_EQ(s->pixel(300, 250), 15);
  EXPECT_EQ(s->pixel(400, 250), 0);
  // Two guide columns with a dot each at rows 100, 105 and so on to 145; a remnant of the moving
  // shape would raise the count.
  EXPECT_EQ(s->count_pixels(250, 100, 550, 149, 15), 2 * 10) << "only dots above the shape";

  // The last Enter: the level that was on show before E, drawn again.
  press(*s, enter);
  EXPECT_EQ(rows_of(*s, 0, 349), rows_of(*fresh, 0, 349));
}

// Per step, the first build pauses 100 + 20 and 200 + 15 ms, the second 20 and 15 ms. The totals
// are 4975 and 21715 ms against 975 and 1515 ms.
INSTANTIATE_TEST_SUITE_P(both, kochdraw_builds,
                         ::testing::Values(build_case{"kochdraw", 40 * 120 + 175, 101 * 215},
                                           build_case{"kochdrawb", 40 * 20 + 175, 101 * 15}),
                         [](const auto& info) { return info.param.build; });

TEST(kochdraw_explanation, e_at_level_3_draws_level_3_again) {
  auto s = at_initiator("kochdrawb");
  press_enters(*s, 3);
  const auto level_3 = rows_of(*s, 0, 349);
  press(*s, "e");
  // Five Enters leave the explanation: two text pages, the generator page, the thirds and the
  // slide.
  press_enters(*s, 5);
  EXPECT_EQ(rows_of(*s, 0, 349), level_3);
}
