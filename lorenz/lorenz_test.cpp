#include "lorenz/lorenz.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/font.h"
#include "tests/session.h"

namespace {

using lorenz::projection;
using lorenz::state;
using lorenz::view;
using testing_support::session;
using outcome = platform::driver::outcome;

// Strings rather than characters, so that they can be joined with letters, as in enter + "p", into
// one run of keys.
const std::string enter = "\r", escape = "\x1b";

// ------------------------------------------------------------------------------ helpers

// The system and its step written out afresh in long double, as a student would from a textbook:
// the slopes k1 to k4 as arrays, summed with the weights 1, 2, 2, 1.
using triple = std::array<long double, 3>;

triple field(const triple& p) {
  // The L suffixes make the division run in long double; 8.0 / 3.0 would carry the rounding of a
  // double into every slope.
  const long double s = 10, r = 28, b = 8.0L / 3.0L;
  return {s * (p[1] - p[0]), p[0] * (r - p[2]) - p[1], p[0] * p[1] - b * p[2]};
}

// Each slope after the first is taken at p moved along the slope before it by weight[i] * h, so
// the slopes must be computed in order. The sum is divided by 6 because the weights 1, 2, 2, 1 add
// up to 6.
triple rk4(const triple& p, long double h) {
  const long double weight[] = {0, 0.5L, 0.5L, 1};
  std::array<triple, 4> k{};
  for (int i = 0; i < 4; ++i) {
    triple at = p;
    // The first slope is taken at p itself. It has no slope before it, and k[i - 1] would read
    // outside the array.
    if (i > 0)
      for (int j = 0; j < 3; ++j) at[j] = p[j] + weight[i] * h * k[i - 1][j];
    k[i] = field(at);
  }
  triple next{};
  for (int j = 0; j < 3; ++j)
    next[j] = p[j] + h / 6 * (k[0][j] + 2 * k[1][j] + 2 * k[2][j] + k[3][j]);
  return next;
}

// The picture's pixels of one colour (the screen rectangle inside the brown border).
int in_picture(const session& s, int colour) {
  // Both corners belong to the rectangle: the border test counts 640 pixels for columns 0 to 639.
  return s.count_pixels(lorenz::picture_left, lorenz::picture_top, lorenz::picture_right,
                        lorenz::picture_bottom, colour);
}

// Everything drawn in the picture: the runs and the axes.
int lit(const session& s) {
  const int all = lorenz::picture_width * lorenz::picture_height;
  // Whatever is not colour 0 counts, so the markers of the runs' heads are included too.
  return all - in_picture(s, 0);
}

// The picture as a list of pixels of one colour, to tell two pictures apart.
std::set<std::pair<int, int>> pixels_of(const session& s, int colour) {
  // The pairs are screen coordinates, not offsets from the picture's corner. Two sets can
  // therefore be compared directly, but they do not match what projection::of returns.
  std::set<std::pair<int, int>> out;
  for (int y = lorenz::picture_top; y <= lorenz::picture_bottom; ++y)
    for (int x = lorenz::picture_left; x <= lorenz::picture_right; ++x)
      if (s.pixel(x, y) == colour) out.emplace(x, y);
  return out;
}

// Lists the colours row by row, so two pictures are equal only if every pixel agrees. The bar, the
// border and the status line are left out and may change without upsetting a comparison.
std::vector<int> picture(const session& s) {
  std::vector<int> out;
  for (int y = lorenz::picture_top; y <= lorenz::picture_bottom; ++y)
    for (int x = lorenz::picture_left; x <= lorenz::picture_right; ++x)
      out.push_back(s.pixel(x, y));
  return out;
}

// Both loops test for empty first, since back() and front() may not be called on an empty string.
// A text of spaces alone comes out empty.
std::string trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  while (!text.empty() && text.front() == ' ') text.erase(0, 1);
  return text;
}

// What the status line says.
double shown_time(const session& s) { return std::stod(s.text_at(25, 5, 10)); }
std::string shown_distance(const session& s) { return trimmed(s.text_at(25, 26, 14)); }
// The distance while the runs are still together: a few hundred-thousandths, in exponent form.
bool tiny_distance(const session& s) {
  return std::regex_match(shown_distance(s), std::regex(R"([0-9]\.[0-9]+E-0[456])"));
}
std::string shown_view(const session& s) { return s.text_at(25, 46, 3); }
std::string shown_speed(const session& s) { return s.text_at(25, 57, 1); }

// EXPECT is used here because gtest's ASSERT macros return without a value and do not compile in a
// function that returns one.
std::unique_ptr<session> start() {
  auto s = std::make_unique<session>("lorenz");
  EXPECT_EQ(s->idle(), outcome::idle);
  return s;
}

bool at_title(const session& s) {
  return s.mode() == 0 && s.text_at(4, 30, 20) == "The LORENZ Attractor";
}

// In the picture, paused before its first step: the keys are read before a frame is drawn.
std::unique_ptr<session> paused_at_start() {
  auto s = start();
  s->type(enter + "p");
  EXPECT_EQ(s->idle(), outcome::idle);
  return s;
}

// Types keys in the picture and lets them act: P at the end pauses just after them.
void keys_then_pause(session& s, const std::string& keys) {
  // P is a toggle, so the picture must be running when this is called; on a paused picture a lone
  // P would set it going. From a pause, callers put a P in front: "pt" resumes, switches the
  // trail, and the added P pauses again. With no keys it simply pauses.
  s.type(keys + "p");
  ASSERT_EQ(s.idle(), outcome::idle) << "not paused after " << keys;
}

// ------------------------------------------------------------------------------ the model

TEST(lorenz_model, the_rates_follow_the_three_equations_and_vanish_at_the_steady_rolls) {
  // At (1, 1, 1) the rates are 10 * (1 - 1) = 0, 1 * (28 - 1) - 1 = 26 and 1 * 1 - 8/3. The first
  // two are whole numbers, so they are compared exactly.
  const state at_one = lorenz::rates({1, 1, 1});
  EXPECT_EQ(at_one.x, 0);
  EXPECT_EQ(at_one.y, 26);
  EXPECT_DOUBLE_EQ(at_one.z, 1 - 8.0 / 3.0);
  // Three different coordinates, one of them negative, show up a swapped variable or a wrong sign
  // that equal ones would hide. The expected rates are -50, 49 and about -19.33.
  const state some = lorenz::rates({2, -3, 5});
  EXPECT_DOUBLE_EQ(some.x, 10 * (-3 - 2));
  EXPECT_DOUBLE_EQ(some.y, 2 * (28 - 5) + 3);
  EXPECT_DOUBLE_EQ(some.z, -6 - 8.0 / 3.0 * 5);
  // The middles of the wings and the origin are the system's resting points.
  const double c = std::sqrt(8.0 / 3.0 * 27);
  // With c squared = 8/3 * 27 = 72, the product x * y cancels b * z, and c * (28 - 27) - c is 0.
  // The square root is rounded, so the rates are only compared to within 1e-12.
  for (const state& rest : {state{c, c, 27}, state{-c, -c, 27}, state{0, 0, 0}}) {
    const state v = lorenz::rates(rest);
    EXPECT_NEAR(v.x, 0, 1e-12);
    EXPECT_NEAR(v.y, 0, 1e-12);
    EXPECT_NEAR(v.z, 0, 1e-12);
  }
}

TEST(lorenz_model, the_first_steps_match_an_independent_computation) {
  state p = lorenz::start_1;
  triple q{1, 1, 1};
  // Both computations go on from their own last point, so errors add up over the 50 steps. ASSERT
  // stops at the first step that differs, as each later one would differ too.
  for (int n = 1; n <= 50; ++n) {
    p = lorenz::runge_kutta_step(p);
    q = rk4(q, 0.005L);
    SCOPED_TRACE(n);
    ASSERT_NEAR(p.x, static_cast<double>(q[0]), 1e-12);
    ASSERT_NEAR(p.y, static_cast<double>(q[1]), 1e-12);
    ASSERT_NEAR(p.z, static_cast<double>(q[2]), 1e-12);
  }
  // And the step is a fourth-order one: at t = 0.25, halving the step makes the error sixteen
  // times smaller, measured against steps a hundred times smaller.
  triple fine{1, 1, 1};
  // All three runs must end at the same t for their errors to be comparable: 5000 * 0.00005, 100 *
  // 0.0025 and 50 * 0.005 are each 0.25.
  for (int n = 0; n < 5000; ++n) fine = rk4(fine, 0.00005L);
  state half = lorenz::start_1;
  for (int n = 0; n < 100; ++n) half = lorenz::runge_kutta_step(half, 0.0025);
  const double error = std::fabs(p.y - static_cast<double>(fine[1]));
  const double half_error = std::fabs(half.y - static_cast<double>(fine[1]));
  EXPECT_LT(error, 1e-5);
  // An error that goes with the fourth power of the step falls by 2^4 = 16 when the step is
  // halved. The margin of 2 leaves room for the smaller terms of higher order.
  EXPECT_NEAR(error / half_error, 16, 2);
  // Both runs start at x = 1. If the point stood almost still, the close agreement above would
  // prove little.
  EXPECT_GT(std::fabs(p.x - 1), 1) << "the run has hardly moved";
}

TEST(lorenz_model, the_two_runs_agree_for_a_while_and_then_part) {
  state one = lorenz::start_1, two = lorenz::start_2;
  EXPECT_NEAR(lorenz::distance(one, two), 1e-5, 1e-15);
  double largest_early = 0, largest_late = 0;
  // The steps between 2000 and 6000 are not judged, because the runs part somewhere in there. The
  // largest distance is kept rather than the last one, since runs that have parted can still pass
  // close to each other.
  for (int n = 1; n <= 10000; ++n) {  // t up to 50
    one = lorenz::runge_kutta_step(one);
    two = lorenz::runge_kutta_step(two);
    const double d = lorenz::distance(one, two);
    if (n <= 2000) largest_early = std::max(largest_early, d);  // t up to 10
    if (n >= 6000) largest_late = std::max(largest_late, d);    // t from 30
  }
  EXPECT_LT(largest_early, 1e-3);
  EXPECT_GT(largest_late, 20) << "the runs should be as far apart as the butterfly is wide";
}

// A long run, after it has settled on the butterfly.
std::vector<state> settled_run() {
  std::vector<state> out;
  state p = lorenz::start_1;
  for (int n = 1; n <= 40000; ++n) {
    p = lorenz::runge_kutta_step(p);
    // The first 1000 steps, t up to 5, are the way in from the starting point and may lie off the
    // butterfly. The 39000 points after them are returned.
    if (n > 1000) out.push_back(p);
  }
  return out;
}

TEST(lorenz_views, the_butterfly_fills_the_height_keeps_its_shape_and_stays_inside) {
  const std::vector<state> run = settled_run();
  struct view_case {
    view v;
    double angle;
    double least_height;  // how much of the picture's height the butterfly spans
  };
  for (const view_case c :
       {view_case{view::x_z, 0, 0.8}, view_case{view::x_y, 0, 0.85}, view_case{view::y_z, 0, 0.8},
        view_case{view::turning, 0, 0.8}, view_case{view::turning, 100, 0.8},
        view_case{view::turning, 237, 0.8}}) {
    SCOPED_TRACE(std::string(lorenz::view_name(c.v)) + " at " + std::to_string(c.angle));
    const projection p(c.v, 0, c.angle);
    // Start values far outside the picture, so the first point replaces both.
    int top = 1 << 20, bottom = -(1 << 20);
    for (const state& point : run) {
      const lorenz::pixel px = p.of(point, 0);
      ASSERT_GE(px.x, 0);
      ASSERT_LT(px.x, lorenz::picture_width);
      ASSERT_GE(px.y, 0);
      ASSERT_LT(px.y, lorenz::picture_height);
      top = std::min(top, px.y);
      bottom = std::max(bottom, px.y);
    }
    // The picture has 320 rows, between the borders at rows 14 and 335, so a share of 0.8 asks for
    // a span of at least 256 rows.
    EXPECT_GE(bottom - top, c.least_height * lorenz::picture_height);
    // A unit across and a unit up are as long as each other on a screen shown at 4:3.
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // place() gives coordinates as doubles. The whole pixels of of() would be too coarse for the
    // comparison to 1e-12 below.
    p.place({0, 0, 20}, 0, x0, y0);
    // The unit must lie along the axis the view draws across: y in the y-z view, x in the others.
    // In the same way, up is y in the x-y view and z elsewhere.
    const state across = c.v == view::y_z ? state{0, 1, 20} : state{1, 0, 20};
    const state up = c.v == view::x_y ? state{0, 1, 20} : state{0, 0, 21};
    p.place(across, 0, x1, y1);
    p.place(up, 0, x2, y2);
    // On a 4 by 3 screen of 640 by 350 pixels a pixel is 4/640 = 0.00625 wide and 3/350 = 0.00857
    // high. Equal lengths therefore need different numbers of pixels across and up, and both are
    // turned into screen lengths before they are compared.
    const double across_shown = std::hypot((x1 - x0) * 4 / 640, (y1 - y0) * 3 / 350);
    // In the turning view a unit of x can point partly into the screen and look shorter, so the
    // two lengths need not agree there.
    if (c.v != view::turning) {
      const double up_shown = std::hypot((x2 - x0) * 4 / 640, (y2 - y0) * 3 / 350);
      EXPECT_NEAR(across_shown, up_shown, 1e-12);
    }
  }
}

TEST(lorenz_views, x_against_time_runs_forty_units_across_with_zero_in_the_middle) {
  // The second argument is the step at the left edge. With 0.005 a step, 16000 is t = 80 and 24000
  // is t = 120, the right edge forty units later.
  const projection p(view::x_t, 16000);
  EXPECT_EQ(p.of({0, 5, 5}, 16000), (lorenz::pixel{0, 160}));
  EXPECT_EQ(p.of({0, 5, 5}, 24000), (lorenz::pixel{lorenz::picture_width - 1, 160}));
  // Rows count downwards, so x = 22 lies on the top row and x = -22 on the bottom one. Only x and
  // the step matter in this view; y and z differ between these points without effect.
  EXPECT_EQ(p.of({22, 0, 0}, 20000).y, 0);
  EXPECT_EQ(p.of({-22, 0, 0}, 20000).y, lorenz::picture_height - 1);
}

TEST(lorenz_views, a_point_that_is_not_a_number_lands_far_outside_the_picture) {
  // Converting NaN or infinity to int is undefined in C++, so the projection has to deal with such
  // values before it rounds. Negative coordinates belong to no pixel of the picture.
  const lorenz::pixel px = projection(view::x_z).of({std::nan(""), 0, INFINITY}, 0);
  EXPECT_LT(px.x, 0);
  EXPECT_LT(px.y, 0);
}

TEST(lorenz_views, the_view_key_goes_round_all_six) {
  view v = view::x_z;
  std::vector<std::string> names;
  // The name is taken before the step to the next view, so the list starts with x-z, and six steps
  // must lead back to it. The tests that press V several times rely on this order.
  for (int i = 0; i < 6; ++i) {
    names.emplace_back(lorenz::view_name(v));
    v = lorenz::next_view(v);
  }
  EXPECT_EQ(v, view::x_z);
  EXPECT_EQ(names, (std::vector<std::string>{"x-z", "x-y", "y-z", "x-t", "3-D", "d-t"}));
}

TEST(lorenz_pace, each_speed_runs_twice_as_fast_as_the_one_below) {
  double last = 0;
  for (int speed = lorenz::slowest; speed <= lorenz::fastest; ++speed) {
    const lorenz::pace p = lorenz::pace_of(speed);
    // Speeds may differ in steps per frame, in frame length or in both, so only the steps per
    // second are compared.
    const double per_second = 1000.0 * p.steps_per_frame / p.frame_ms;
    if (speed > lorenz::slowest) {
      EXPECT_DOUBLE_EQ(per_second, 2 * last) << speed;
    }
    last = per_second;
  }
  // The first speed: one unit of time a second.
  const lorenz::pace first = lorenz::pace_of(lorenz::first_speed);
  // One unit of time a second at 0.005 a step is 200 steps a second. This is speed 4, so speed 9,
  // five doublings up, gives 32 units a second, and speed 1, three halvings down, gives 25 steps a
  // second.
  EXPECT_DOUBLE_EQ(1000.0 * first.steps_per_frame / first.frame_ms * lorenz::step_size, 1);
  // Speeds out of range are brought to the nearest end: 0 counts as 1, and 99 as 9.
  EXPECT_EQ(lorenz::pace_of(0).steps_per_frame, lorenz::pace_of(1).steps_per_frame);
  EXPECT_EQ(lorenz::pace_of(99).steps_per_frame, lorenz::pace_of(9).steps_per_frame);
}

TEST(lorenz_history, keeps_the_latest_steps_of_both_runs) {
  lorenz::history h(4);
  h.clear({0, 0, 0}, {0, 0, 1});
  EXPECT_EQ(h.last_step(), 0);
  EXPECT_EQ(h.first_kept(), 0);
  // Each state carries its own step number in x, so a state read back from the wrong slot shows at
  // once.
  for (int n = 1; n <= 6; ++n) h.add({double(n), 0, 0}, {double(n), 0, 1});
  EXPECT_EQ(h.last_step(), 6);
  // clear() stores the starts as step 0. Six additions make seven steps, 0 to 6, and a history of
  // four keeps only 3 to 6.
  EXPECT_EQ(h.first_kept(), 3);
  for (int n = 3; n <= 6; ++n) {
    EXPECT_EQ(h.run_1(n).x, n);
    EXPECT_EQ(h.run_2(n).z, 1);
  }
}

// ------------------------------------------------------------------------------ title screen

TEST(lorenz_title, shows_the_panels_the_description_and_the_keys) {
  auto s = start();
  ASSERT_TRUE(at_title(*s));
  EXPECT_EQ(s->background(1, 1), 7);  // grey screen
  EXPECT_EQ(s->background(2, 3), 1);  // blue panel, rows 2 to 23
  EXPECT_EQ(s->background(23, 78), 1);
  EXPECT_EQ(s->background(24, 79), 0);  // its shadow
  EXPECT_EQ(s->background(3, 10), 3);   // cyan title panel
  EXPECT_EQ(s->foreground(4, 30), 15);
  EXPECT_EQ(s->background(4, 30), 3);
  EXPECT_EQ(s->text_at(15, 6, 10), "Options...");
  for (int row = 16; row <= 22; ++row) EXPECT_EQ(s->text_at(row, 8, 1), ":") << row;
  // The hot letters stand below one another in column 6, and text_at reads along a row, so the
  // seven are joined one by one.
  EXPECT_EQ(s->text_at(16, 6, 1) + s->text_at(17, 6, 1) + s->text_at(18, 6, 1) +
                s->text_at(19, 6, 1) + s->text_at(20, 6, 1) + s->text_at(21, 6, 1) +
                s->text_at(22, 6, 1),
            "VPFRCEQ");
  EXPECT_EQ(s->text_at(24, 65, 7), "<Enter>");
  EXPECT_EQ(s->background(24, 65), 0);
  EXPECT_FALSE(s->cursor_visible());
}

TEST(lorenz_title, other_keys_are_ignored_and_enter_starts_the_picture) {
  auto s = start();
  // V and P work as keys in the picture but must do nothing here. The arrow needs type_key because
  // it is not a character.
  s->type("xv1 p");
  s->type_key(platform::keys::up);
  EXPECT_EQ(s->idle(), outcome::idle);
  ASSERT_TRUE(at_title(*s));
  s->type(enter);
  // A running picture does not stop to wait for a key, so time is passed here instead of asking
  // for idle.
  s->pass_ms(100);
  EXPECT_EQ(s->mode(), 9);
  EXPECT_EQ(s->text_at(1, 1, 4), "View");
}

TEST(lorenz_title, esc_and_q_leave_through_the_credits_to_the_menu) {
  for (const std::string& key : {escape, std::string("q"), std::string("Q")}) {
    SCOPED_TRACE(key);
    auto s = start();
    s->type(key);
    EXPECT_EQ(s->idle(), outcome::idle);
    EXPECT_EQ(s->text_at(13, 40, 8), "chaoslab");
    // The credits come first: the menu is started only once Enter has been pressed there.
    EXPECT_TRUE(s->log().programs_started.empty());
    s->type(" ");
    EXPECT_EQ(s->idle(), outcome::idle) << "Space does not leave the credits";
    s->type(enter);
    EXPECT_EQ(s->idle(), outcome::ended);
    EXPECT_EQ(s->started_program(), "menu.exe");
  }
}

// ------------------------------------------------------------------------------ explanation

// The four pages, one after the other, turned by the keys given; other keys do not turn them.
void read_pages(session& s, const std::string& turn) {
  // The caller must have opened the explanation just before. The last turn leaves page 4 without
  // waiting for what follows, so the caller has to let the program run before it reads the next
  // screen.
  for (const std::string page : {"(1 of 4)", "(2 of 4)", "(3 of 4)", "(4 of 4)"}) {
    SCOPED_TRACE(page);
    ASSERT_EQ(s.idle(), outcome::idle);
    EXPECT_EQ(s.mode(), 0);
    EXPECT_EQ(s.text_at(24, 3, 8), page);
    EXPECT_EQ(s.foreground(24, 4), 9);
    EXPECT_EQ(s.text_at(25, 70, 7), "<Enter>");
    // The frame is whole round every line: no line runs into it.
    EXPECT_EQ(s.text_at(1, 1, 1), "╔");
    EXPECT_EQ(s.text_at(25, 80, 1), "╝");
    for (int row = 2; row <= 24; ++row) {
      // text_at counts screen columns, not bytes: a frame character is one column, although it
      // takes several bytes in the string.
      EXPECT_EQ(s.text_at(row, 1, 1), "║") << row;
      EXPECT_EQ(s.text_at(row, 80, 1), "║") << row;
    }
    // Q leaves the program from the title and from the picture, but on these pages it must not
    // even turn the page.
    s.type("xq");
    ASSERT_EQ(s.idle(), outcome::idle);
    EXPECT_EQ(s.text_at(24, 3, 8), page);
    s.type(turn);
  }
}

TEST(lorenz_explanation, four_framed_pages_turned_by_space_enter_or_esc) {
  for (const std::string& turn : {enter, escape, std::string(" ")}) {
    // The trace shows the key's code, 13, 27 or 32, because the characters themselves would be
    // invisible in a message.
    SCOPED_TRACE(static_cast<int>(turn[0]));
    auto s = start();
    s->type("e");
    read_pages(*s, turn);
    EXPECT_EQ(s->idle(), outcome::idle);
    EXPECT_TRUE(at_title(*s)) << "the title comes back after the last page";
  }
}

TEST(lorenz_explanation, the_pages_say_what_the_issue_asks) {
  auto s = start();
  s->type("E");
  s->idle();
  EXPECT_EQ(s->text_at(2, 28, 25), "A fluid heated from below");
  EXPECT_EQ(s->foreground(10, 10), 11);
  EXPECT_EQ(s->text_at(10, 10, 16), "dx/dt = s(y - x)");
  s->type(enter);
  s->idle();
  EXPECT_EQ(s->text_at(8, 19, 43), "Sensitive dependence on initial conditions.");
  EXPECT_NE(s->row(20).find("three decimals"), std::string::npos);
  s->type(enter);
  s->idle();
  EXPECT_EQ(s->text_at(18, 32, 18), "strange attractor.");
}

// ------------------------------------------------------------------------------ the picture

TEST(lorenz_picture, shows_the_options_bar_the_border_and_the_status_line) {
  auto s = paused_at_start();
  EXPECT_EQ(s->mode(), 9);
  EXPECT_EQ(trimmed(s->row(1)),
            "View  Proceed  Faster  Slower  Run 2  Trail  Numbers  Clear  Explain  Quit");
  // Hot letters in white, the rest in grey.
  for (const int column : {1, 7, 16, 24, 32, 39, 46, 55, 62, 71}) {
    EXPECT_EQ(s->foreground(1, column), 15) << column;
    EXPECT_EQ(s->foreground(1, column + 1), 7) << column;
  }
  // The brown border just outside the picture.
  EXPECT_EQ(s->count_pixels(0, 14, 639, 14, 6), 640);
  EXPECT_EQ(s->count_pixels(0, 335, 639, 335, 6), 640);
  EXPECT_EQ(s->count_pixels(0, 14, 0, 335, 6), 322);
  EXPECT_EQ(s->count_pixels(639, 14, 639, 335, 6), 322);
  // No step taken: the runs are 1E-05 apart.
  EXPECT_EQ(s->text_at(25, 1, 15), "t =       0.00 ");
  EXPECT_EQ(s->text_at(25, 16, 10), "distance =");
  EXPECT_EQ(shown_distance(*s), ".00001");
  EXPECT_EQ(shown_view(*s), "x-z");
  EXPECT_EQ(shown_speed(*s), "4");
  EXPECT_EQ(s->text_at(25, 61, 18), "run 1  run 2  both");
  EXPECT_EQ(s->foreground(25, 61), 14);
  EXPECT_EQ(s->foreground(25, 68), 11);
  EXPECT_EQ(s->foreground(25, 75), 15);
  EXPECT_FALSE(s->cursor_visible());
}

TEST(lorenz_picture, runs_one_unit_of_time_a_second_and_faster_or_slower_doubles_or_halves_it) {
  auto s = start();
  s->type(enter);
  s->pass_ms(1000);
  const double first = shown_time(*s);
  EXPECT_GE(first, 0.95);
  EXPECT_LE(first, 1.0);
  // Each row goes on from the speed the last one left: 4 to 5, 6, back to 5, then two down to 3.
  // The units per second are 2 to the power of speed - 4, so speed 3 gives 0.5.
  for (const auto& [key, speed, per_second] :
       std::vector<std::tuple<std::string, std::string, double>>{
           {"f", "5", 2}, {"F", "6", 4}, {"s", "5", 2}, {"SS", "3", 0.5}}) {
    SCOPED_TRACE(key);
    s->type(key);
    // The starting time is read only after the new speed is in force, otherwise some steps at the
    // old speed would be counted.
    s->pass_ms(20);  // the key is read
    const double before = shown_time(*s);
    EXPECT_EQ(shown_speed(*s), speed);
    s->pass_ms(1000);
    const double gone = shown_time(*s) - before;
    EXPECT_GE(gone, 0.95 * per_second);
    EXPECT_LE(gone, 1.02 * per_second);
  }
}

TEST(lorenz_picture, the_speed_stops_at_one_and_at_nine) {
  auto s = start();
  // Ten presses from 4 would lead to 14, and the twelve S below from 9 to -3, so both ends are
  // pushed well past.
  s->type(enter + "ffffffffff");
  s->pass_ms(100);
  EXPECT_EQ(shown_speed(*s), "9");
  s->type("ssssssssssss");
  s->pass_ms(100);
  EXPECT_EQ(shown_speed(*s), "1");
  // One step every 40 ms.
  const double before = shown_time(*s);
  s->pass_ms(2000);
  // In 2000 ms there are 50 steps of 40 ms, a gain of 0.25. The margin of two steps is 0.01, the
  // smallest change the status line can show.
  EXPECT_NEAR(shown_time(*s) - before, 50 * lorenz::step_size, 2 * lorenz::step_size);
}

TEST(lorenz_picture, pause_stops_the_time_until_p_again) {
  for (const std::string& key : {std::string("p"), std::string("P")}) {
    auto s = start();
    s->type(enter);
    s->pass_ms(500);
    s->type(key);
    EXPECT_EQ(s->idle(), outcome::idle) << "a paused picture waits for a key";
    EXPECT_EQ(s->text_at(1, 7, 7), "Proceed");
    const double paused_at = shown_time(*s);
    const std::vector<int> still = picture(*s);
    s->pass_ms(3000);
    EXPECT_EQ(shown_time(*s), paused_at);
    EXPECT_EQ(picture(*s), still);
    s->type(key);
    s->pass_ms(1000);
    // Padded to the seven letters of "Proceed", so that the longer word is fully overwritten and
    // the labels after it stay in place.
    EXPECT_EQ(s->text_at(1, 7, 7), "Pause  ");
    EXPECT_GT(shown_time(*s), paused_at + 0.9);
  }
}

TEST(lorenz_picture, the_view_key_goes_round_the_views_keeping_the_time_and_the_picture) {
  auto s = start();
  s->type(enter);
  s->pass_ms(8000);
  std::vector<int> last = picture(*s);
  for (const auto& [key, name] : std::vector<std::pair<std::string, std::string>>{
           {"v", "x-y"}, {"V", "y-z"}, {"v", "x-t"}, {"v", "3-D"}, {"v", "d-t"}, {"v", "x-z"}}) {
    SCOPED_TRACE(name);
    const double before = shown_time(*s);
    keys_then_pause(*s, key);
    EXPECT_EQ(shown_view(*s), name);
    // At one unit a second, 0.03 is six steps, which covers the little the runs move between the
    // two readings.
    EXPECT_NEAR(shown_time(*s), before, 0.03) << "the time goes on where it was";
    // Redrawn from the steps so far: the whole curve is there at once, not only its new steps.
    EXPECT_GT(in_picture(*s, 15), 800);
    const std::vector<int> now = picture(*s);
    EXPECT_NE(now, last);
    last = now;
    // Set running again, since keys_then_pause in the next round needs a picture that is not
    // paused.
    s->type("p");
  }
}

TEST(lorenz_picture, the_runs_draw_one_white_curve_and_later_two_colours) {
  auto s = start();
  s->type(enter + "fffff");  // 32 units of time a second
  s->pass_ms(300);
  ASSERT_EQ(shown_speed(*s), "9");
  // At 32 units a second, 300 ms make about 9.6 units, while the runs are still together. The 1500
  // ms reached further down make about 48, long after they have parted.
  EXPECT_LT(shown_time(*s), 12);
  EXPECT_GT(in_picture(*s, 15), 1000);
  EXPECT_EQ(in_picture(*s, 14), 0);
  EXPECT_EQ(in_picture(*s, 11), 0);
  EXPECT_TRUE(tiny_distance(*s)) << shown_distance(*s);
  s->pass_ms(1200);
  EXPECT_GT(shown_time(*s), 40);
  EXPECT_GT(in_picture(*s, 14), 500);
  EXPECT_GT(in_picture(*s, 11), 500);
  // stod would read an exponent as well, so the plain form is checked separately.
  EXPECT_EQ(shown_distance(*s).find('E'), std::string::npos) << shown_distance(*s);
  EXPECT_GE(std::stod(shown_distance(*s)), 0.5);
}

TEST(lorenz_picture, the_second_run_goes_and_comes_back) {
  auto s = start();
  s->type(enter + "fffff");
  s->pass_ms(1500);
  for (const std::string& key : {std::string("r"), std::string("R")}) {
    keys_then_pause(*s, key);
    EXPECT_EQ(in_picture(*s, 11), 0) << "the second run is hidden";
    EXPECT_EQ(in_picture(*s, 15), 0) << "and nothing is drawn as both";
    // With the second run hidden nothing is shared, so the first run is drawn in its own colour
    // along its whole length, the early part included.
    EXPECT_GT(in_picture(*s, 14), 2000);
    EXPECT_EQ(s->foreground(25, 68), 8);
    EXPECT_EQ(s->foreground(25, 75), 8);
    // The key acts while paused too, and the picture is redrawn without any new step.
    s->type(key);
    ASSERT_EQ(s->idle(), outcome::idle);
    EXPECT_GT(in_picture(*s, 11), 2000) << "the second run is back, with all its past";
    EXPECT_EQ(s->foreground(25, 68), 11);
    s->type("p");
    s->pass_ms(100);
  }
}

TEST(lorenz_picture, clear_starts_both_runs_again_from_the_beginning) {
  for (const std::string& key : {std::string("c"), std::string("C")}) {
    auto s = start();
    s->type(enter + "fffff");
    s->pass_ms(1500);
    ASSERT_GT(shown_time(*s), 40);
    keys_then_pause(*s, key);
    EXPECT_EQ(shown_time(*s), 0);
    EXPECT_EQ(shown_distance(*s), ".00001");
    EXPECT_EQ(in_picture(*s, 14), 0);
    EXPECT_EQ(in_picture(*s, 11), 0);
    EXPECT_LT(lit(*s), 600) << "only the axes and the marker of the start";
    EXPECT_EQ(shown_speed(*s), "9") << "the speed stays";
    // Clear while paused starts the drawing again.
    s->type(key);
    s->pass_ms(100);
    // The program was paused before this C, so a time above 1 shows that it runs again. At speed
    // 9, 100 ms make about 3.2 units.
    EXPECT_GT(shown_time(*s), 1);
  }
}

TEST(lorenz_picture, the_explanation_comes_and_the_picture_goes_on_where_it_was) {
  auto s = start();
  s->type(enter);
  s->pass_ms(5000);
  const double before = shown_time(*s);
  const int white = in_picture(*s, 15);
  s->type("e");
  read_pages(*s, enter);
  // P is typed before the program has acted on the last page's key, so it is already waiting when
  // the picture returns and stops it almost at once.
  s->type("p");
  ASSERT_EQ(s->idle(), outcome::idle);
  EXPECT_EQ(s->mode(), 9);
  EXPECT_NEAR(shown_time(*s), before, 0.03);
  EXPECT_GE(in_picture(*s, 15), white - 10);
  EXPECT_EQ(s->text_at(1, 62, 7), "Explain");
}

TEST(lorenz_picture, other_keys_change_nothing) {
  auto s = paused_at_start();
  const std::vector<int> still = picture(*s);
  // Digits and Enter have a use on other screens, but not here.
  s->type("xz19 \r\t");
  s->type_key(platform::keys::up);
  s->type_key(platform::keys::f1);
  EXPECT_EQ(s->idle(), outcome::idle);
  EXPECT_EQ(picture(*s), still);
  EXPECT_EQ(s->text_at(1, 7, 7), "Proceed");
  EXPECT_EQ(shown_view(*s), "x-z");
  EXPECT_EQ(shown_speed(*s), "4");
}

TEST(lorenz_picture, esc_and_q_leave_through_the_credits_while_drawing_or_paused) {
  // "pq" pauses first, so Q is also tried while the program waits for a key.
  for (const std::string& key : {escape, std::string("q"), std::string("Q"), std::string("pq")}) {
    SCOPED_TRACE(key);
    auto s = start();
    s->type(enter);
    s->pass_ms(500);
    s->type(key);
    EXPECT_EQ(s->idle(), outcome::idle);
    EXPECT_EQ(s->mode(), 0);
    EXPECT_EQ(s->text_at(13, 40, 8), "chaoslab");
    s->type(enter);
    EXPECT_EQ(s->idle(), outcome::ended);
    EXPECT_EQ(s->started_program(), "menu.exe");
  }
}

TEST(lorenz_picture, x_against_time_starts_a_clear_picture_every_forty_units) {
  auto s = start();
  s->type(enter + "fffff");
  s->pass_ms(1150);  // t is about 35
  const double t = shown_time(*s);
  // The time has to be well along the first picture of forty units but not past it. The next 400
  // ms, about 13 units more, must then cross 40, which is checked again below.
  ASSERT_GT(t, 30);
  ASSERT_LT(t, 39);
  keys_then_pause(*s, "vvv");
  ASSERT_EQ(shown_view(*s), "x-t");
  // The curve reaches across the picture as far as the time has got.
  const int reach = lorenz::picture_left + static_cast<int>(t / 40 * lorenz::picture_width);
  // Yellow or white will do, since near the head the runs may be drawn apart or as one.
  EXPECT_GT(s->count_pixels(reach - 40, 15, reach - 5, 334, 14) +
                s->count_pixels(reach - 40, 15, reach - 5, 334, 15),
            0);
  EXPECT_EQ(s->count_pixels(reach + 10, 15, 638, 334, 14), 0);
  s->type("p");
  s->pass_ms(400);  // past 40: the picture starts again at the left
  keys_then_pause(*s, "");
  const double later = shown_time(*s);
  ASSERT_GT(later, 41);
  ASSERT_LT(later, 60);
  // The second picture starts at t = 40, so that much is taken off first: t = 48 gives 8/40 of
  // 638, about 127 columns.
  const int new_reach = lorenz::picture_left + static_cast<int>((later - 40) / 40 * 638);
  EXPECT_GT(s->count_pixels(1, 15, new_reach, 334, 14), 0);
  // All three colours must be missing ahead of the curve; one left over would be the first picture
  // showing through.
  for (const int colour : {11, 14, 15})
    EXPECT_EQ(s->count_pixels(new_reach + 10, 15, 638, 334, colour), 0) << colour;
}

TEST(lorenz_picture, the_turning_view_turns_with_the_clock_and_stops_when_paused) {
  auto s = start();
  s->type(enter);
  s->pass_ms(2000);
  keys_then_pause(*s, "vvvv");
  ASSERT_EQ(shown_view(*s), "3-D");
  const std::set<std::pair<int, int>> axes = pixels_of(*s, 8);
  s->pass_ms(2000);
  EXPECT_EQ(pixels_of(*s, 8), axes) << "paused, the view does not turn";
  s->type("p");
  s->pass_ms(2000);
  // The dotted axes have moved to pixels they never covered before.
  bool moved = false;
  // Only dots at new places prove a turn. A dot that has gone proves nothing, because the growing
  // curve may have covered it.
  for (const auto& p : pixels_of(*s, 8)) moved = moved || !axes.contains(p);
  EXPECT_TRUE(moved);
}

}  // namespace

namespace {

// ------------------------------------------------------------------------------ the faults

TEST(lorenz_faults, the_time_field_holds_any_time_a_run_can_reach) {
  for (const auto& [t, shown] : std::vector<std::pair<double, std::string>>{
           {0, "      0.00"},
           {0.01, "      0.01"},
           {102255.06, " 102255.06"},  // where the field of eight ran over: "%102255.06"
           {9999999.99, "9999999.99"},
           {12345678.9, "  12345679"},
           {1e12, "     1E+12"},
           {1e300, "     1E+30"}}) {
    // Every expected text is ten characters wide. 9999999.99 just fills the field with two
    // decimals; larger times lose the decimals, then change to an exponent, and 1e300 is shown as
    // 1E+30, so the exponent stays at two digits.
    EXPECT_EQ(lorenz::time_text(t), shown) << t;
  }
}

// 3200 s at speed 9 make t = 102400; each hundred seconds, 3200 of it.
TEST(lorenz_faults, at_speed_nine_the_runner_keeps_thirty_two_units_of_time_a_second) {
  auto s = start();
  s->type(enter + "fffff");
  s->pass_ms(20);
  const double before = shown_time(*s);
  s->pass_ms(100000);
  // At 32 units a second, 100 s make 3200 units; half a percent allows 16 either way.
  EXPECT_NEAR(shown_time(*s) - before, 3200, 3200 * 0.005);
}

// ------------------------------------------------------------------------------ the growth

TEST(lorenz_growth, the_line_is_fitted_to_the_growing_part_or_else_to_the_whole_run) {
  const double h = 0.01;
  const auto series = [h](auto log_at, double until) {
    std::vector<double> out;
    // The small addition keeps the last sample, which the rounding of n * h could otherwise push
    // past the end. For 40 units at 0.01 there are 4001 values.
    for (int n = 0; n * h <= until + 1e-9; ++n) out.push_back(log_at(n * h));
    return out;
  };
  // Flat at 1E-05 up to t = 5, then ten times more every 2.5 units up to 10, then flat.
  const lorenz::growth grows = lorenz::fit_growth(
      series([](double t) { return std::clamp(-5 + 0.4 * (t - 5), -5.0, 1.0); }, 40), h);
  EXPECT_TRUE(grows.measured);
  EXPECT_TRUE(grows.growing);
  EXPECT_NEAR(grows.from_t, 5, 0.011);
  // The curve rises until t = 20, but the fit stops at 17.5, where the logarithm is -5 + 0.4 *
  // 12.5 = 0, a distance of 1. The last stretch before the flat part is left out. The tolerance is
  // one sample and a little more.
  EXPECT_NEAR(grows.to_t, 17.5, 0.011);
  // The series holds decimal logarithms and the rate is a natural one, so the slope is multiplied
  // by ln 10: 0.4 * 2.3026 = 0.921. The distance then doubles every 0.693 / 0.921 = 0.753 units.
  EXPECT_NEAR(grows.rate(), 0.4 * std::log(10.0), 1e-9);
  EXPECT_NEAR(grows.doubling_time(), std::log(2.0) / (0.4 * std::log(10.0)), 1e-9);
  EXPECT_NEAR(grows.log_at_from, -5, 1e-9);
  // Shrinking: the whole run, a negative rate.
  const lorenz::growth shrinks =
      lorenz::fit_growth(series([](double t) { return -5 - 0.25 * t; }, 20), h);
  EXPECT_TRUE(shrinks.measured);
  // The fit can be measured without growing: the line then covers the run from t = 0, and its rate
  // is -0.576.
  EXPECT_FALSE(shrinks.growing);
  EXPECT_EQ(shrinks.from_t, 0);
  EXPECT_NEAR(shrinks.rate(), -0.25 * std::log(10.0), 1e-9);
  // Less than a unit of time: no line yet; nothing at all: none either.
  EXPECT_FALSE(lorenz::fit_growth(series([](double t) { return t; }, 0.5), h).measured);
  EXPECT_FALSE(lorenz::fit_growth({}, h).measured);
  // A distance of 0 is rounding: it counts as the floor, never as minus infinity.
  EXPECT_EQ(lorenz::log_distance(0), -16);
  EXPECT_EQ(lorenz::log_distance(std::nan("")), -16);
}

// log10 of the distance at each step, as the program keeps it, over the given time.
std::vector<double> log_distances_of(const lorenz::settings& numbers, double units) {
  state one = numbers.start, two = numbers.second_start();
  std::vector<double> out{std::log10(lorenz::distance(one, two))};
  for (std::int64_t n = 1; static_cast<double>(n) * numbers.step <= units + 1e-9; ++n) {
    one = lorenz::runge_kutta_step(one, numbers.step, numbers.system);
    two = lorenz::runge_kutta_step(two, numbers.step, numbers.system);
    out.push_back(std::log10(lorenz::distance(one, two)));
  }
  return out;
}

TEST(lorenz_growth, the_line_ends_where_the_distance_is_rounding_and_runs_that_became_one_say_so) {
  const auto fit_until = [](const std::vector<double>& logs, double t) {
    const auto steps = static_cast<std::size_t>(std::lround(t / lorenz::step_size)) + 1;
    return lorenz::fit_growth(std::span(logs).first(std::min(steps, logs.size())),
                              lorenz::step_size);
  };
  // r = 10: the distance shrinks at the rate of the resting point's pair of complex eigenvalues,
  // whose real part is -0.5955; it oscillates below 1E-12 from t = 29.3 on, where it is rounding,
  // and from t = 50.86 on it is exactly 0.
  lorenz::settings ten;
  ten.system.r = 10;
  const std::vector<double> shrinking = log_distances_of(ten, 60);
  for (const double t : {40.0, 60.0}) {
    SCOPED_TRACE(t);
    const lorenz::growth g = fit_until(shrinking, t);
    ASSERT_TRUE(g.measured);
    EXPECT_FALSE(g.growing);
    EXPECT_NEAR(g.rate(), -0.5955, 0.01);
    EXPECT_EQ(g.from_t, 0);
    EXPECT_NEAR(g.to_t, 29.3, 0.1);
    EXPECT_TRUE(g.rounding_after);
    EXPECT_EQ(g.same_numbers, t == 60);
    if (t == 60) {
      EXPECT_NEAR(g.same_from_t, 50.855, 0.001);
    }
  }
  // 1E-15 apart: the second run's x is the first's and a few of its last bits; by t = 0.3 the
  // runs are the very same numbers, and no line is drawn through the rounding before that.
  lorenz::settings close;
  close.separation = 1e-15;
  const std::vector<double> vanishing = log_distances_of(close, 2);
  EXPECT_TRUE(fit_until(vanishing, 0.2).below_precision);
  EXPECT_FALSE(fit_until(vanishing, 0.2).same_numbers);
  const lorenz::growth gone = fit_until(vanishing, 2);
  EXPECT_TRUE(gone.same_numbers);
  EXPECT_NEAR(gone.same_from_t, 0.315, 0.001);
  EXPECT_FALSE(gone.measured);
  // Where 1 + 1E-15 rounds to 1 itself (at 50 a last bit is worth 7E-15), they start as one.
  close.start.x = 50;
  EXPECT_EQ(fit_until(log_distances_of(close, 0.1), 0.1).same_from_t, 0);
  EXPECT_TRUE(fit_until(log_distances_of(close, 0.1), 0.1).same_numbers);
  // 1E-14 apart the difference outlives the rounding and grows out of it: the line starts where
  // the distance last rose above 1E-12 and measures the usual rate.
  close = {};
  close.separation = 1e-14;
  const std::vector<double> growing = log_distances_of(close, 60);
  const lorenz::growth g = fit_until(growing, 60);
  ASSERT_TRUE(g.measured);
  EXPECT_TRUE(g.growing);
  EXPECT_GT(g.from_t, 12);
  EXPECT_GE(g.rate(), 0.8);
  EXPECT_LE(g.rate(), 1.0);
  for (auto n = std::lround(g.from_t / lorenz::step_size);
       n <= std::lround(g.to_t / lorenz::step_size); ++n)
    ASSERT_GE(growing[static_cast<std::size_t>(n)], -12) << n;
}

// The distance view's first line of words.
std::string growth_words(const session& s) { return trimmed(s.row(22)); }

double printed_rate(const session& s) {
  std::smatch m;
  // The match m points into this string, so the string needs a name and has to live as long as m
  // does.
  const std::string words = growth_words(s);
  // NAN makes each comparison in the callers false, so a missing rate fails the test instead of
  // passing as some number.
  if (!std::regex_search(words, m, std::regex(R"(growth rate (-?[0-9]+\.[0-9]+))"))) return NAN;
  return std::stod(m[1]);
}

TEST(lorenz_growth, the_distance_view_prints_a_rate_near_the_exponent_once_t_passes_twenty) {
  auto s = start();
  // From speed 4, five F lead to 9; from x-z, five V lead to d-t, the last of the six views.
  s->type(enter + "fffffvvvvv");  // speed 9, the distance view
  s->pass_ms(100);
  ASSERT_EQ(shown_view(*s), "d-t");
  EXPECT_LT(shown_time(*s), 20);
  // The waits add up with the 100 ms before: 660, 860, 1260 and 2260 ms in all, times 32 units a
  // second.
  for (const int ms : {560, 200, 400, 1000}) {  // t about 21, 27, 40 and 72
    s->pass_ms(ms);
    keys_then_pause(*s, "");
    SCOPED_TRACE(shown_time(*s));
    ASSERT_GT(shown_time(*s), 20);
    const double rate = printed_rate(*s);
    EXPECT_GE(rate, 0.8) << growth_words(*s);
    EXPECT_LE(rate, 1.0) << growth_words(*s);
    EXPECT_NE(growth_words(*s).find("doubling time"), std::string::npos);
    EXPECT_NE(trimmed(s->row(23)).find("grows exponentially"), std::string::npos);
    // The red line is counted only up to t = 60. The last stop, near 72, checks the words and the
    // green curve alone.
    if (shown_time(*s) < 60) {
      EXPECT_GT(in_picture(*s, 12), 40) << "the fitted line, in red";
    }
    EXPECT_GT(in_picture(*s, 10), 300) << "the distance, in light green";
    s->type("p");
  }
}

// ------------------------------------------------------------------------------ the numbers page

// On the numbers page: the value a line shows.
std::string shown_value(const session& s, int line) { return trimmed(s.text_at(6 + line, 38, 14)); }

std::string page_message(const session& s) { return trimmed(s.text_at(22, 3, 76)); }

std::unique_ptr<session> at_numbers_page() {
  // The page is opened from a paused picture, so leaving it leads back to a pause, and idle() can
  // be used there.
  auto s = paused_at_start();
  s->type("n");
  EXPECT_EQ(s->idle(), outcome::idle);
  EXPECT_EQ(s->text_at(2, 27, 27), "The numbers of the two runs");
  return s;
}

// Chooses a line with Down and types an answer for it.
void type_for(session& s, int line, const std::string& answer) {
  // Down moves on from the line chosen now, so this is right only while the first line is chosen,
  // as on a fresh page. After an answer the typed line stays chosen.
  for (int i = 0; i < line; ++i) s.type_key(platform::keys::down);
  s.type(enter + answer + enter);
  ASSERT_EQ(s.idle(), outcome::idle);
}

TEST(lorenz_numbers, each_number_can_be_set_and_refused) {
  struct number_case {
    int line;
    std::string name, classic, good, shown, too_low, too_high;
  };
  for (const number_case& c : std::vector<number_case>{
           {0, "separation of the starts", ".00001", "1E-10", "1E-10", "1E-16", "2"},
           {1, "start x", "1", "-3.5", "-3.5", "-51", "51"},
           {2, "start y", "1", "20", "20", "-50.5", "60"},
           {3, "start z", "1", "30", "30", "-60", "101"},
           {4, "r", "28", "99.96", "99.96", "-1", "401"},
           {5, "s", "10", "16", "16", "-0.1", "100.5"},
           {6, "b", "2.666667", "4", "4", "-2", "21"},
           {7, "step of the integration", ".005", "0.0005", ".0005", "0.0001", "0.05"}}) {
    SCOPED_TRACE(c.name);
    // Each number gets a new session, which puts the choice back on the first line, as type_for
    // needs.
    auto s = at_numbers_page();
    EXPECT_EQ(shown_value(*s, c.line), c.classic);
    EXPECT_EQ(trimmed(s->text_at(6 + c.line, 52, 12)), c.classic) << "the classic value beside it";
    type_for(*s, c.line, c.good);
    EXPECT_EQ(shown_value(*s, c.line), c.shown);
    EXPECT_EQ(page_message(*s), c.name + " is now " + c.shown + ".");
    EXPECT_EQ(s->foreground(6 + c.line, 4), 15) << "the line typed for stays chosen";
    for (const std::string& refused : {c.too_low, c.too_high}) {
      // Read before the refusal, so that exactly one new bell is asked for, whatever has rung
      // earlier.
      const std::uint32_t bells = s->bells();
      // The line is still chosen from the answer before, so Enter alone opens it again.
      s->type(enter + refused + enter);
      ASSERT_EQ(s->idle(), outcome::idle);
      EXPECT_EQ(shown_value(*s, c.line), c.shown) << refused;
      // "Refused: " is nine characters long. The reason that follows the name is not compared.
      EXPECT_EQ(page_message(*s).substr(0, 9 + c.name.size()), "Refused: " + c.name);
      EXPECT_EQ(s->foreground(22, 3), 12);
      EXPECT_EQ(s->bells(), bells + 1);
    }
    // What is no number at all, the platform's own refusal, and then a number.
    s->type(enter + "abc" + enter);
    ASSERT_EQ(s->idle(), outcome::idle);
    EXPECT_NE(s->row(22).find("Redo from start"), std::string::npos);
    // After "Redo from start" the question is still open, so the number is typed without another
    // Enter in front.
    s->type(c.good + enter);
    ASSERT_EQ(s->idle(), outcome::idle);
    EXPECT_EQ(shown_value(*s, c.line), c.shown);
    // C gives it its classic value back.
    s->type("c");
    ASSERT_EQ(s->idle(), outcome::idle);
    EXPECT_EQ(shown_value(*s, c.line), c.classic);
  }
}

TEST(lorenz_numbers, presets_classic_values_and_leaving_with_changes_start_the_runs_again) {
  auto s = at_numbers_page();
  for (const auto& [key, r_value] : std::vector<std::pair<std::string, std::string>>{
           {"1", "10"}, {"2", "24.5"}, {"3", "28"}, {"4", "99.96"}, {"5", "160"}}) {
    s->type(key);
    ASSERT_EQ(s->idle(), outcome::idle);
    EXPECT_EQ(shown_value(*s, 4), r_value) << key;
  }
  type_for(*s, 0, "0.001");
  s->type("k");
  ASSERT_EQ(s->idle(), outcome::idle);
  EXPECT_EQ(shown_value(*s, 0), ".00001");
  EXPECT_EQ(shown_value(*s, 4), "28");
  // Back unchanged: the picture goes on where it was.
  s->type(escape + "p");  // back, and the picture runs
  s->pass_ms(2000);
  keys_then_pause(*s, "");
  const double t = shown_time(*s);
  EXPECT_GT(t, 1.5);
  s->type("n");
  ASSERT_EQ(s->idle(), outcome::idle);
  ASSERT_EQ(s->mode(), 0);
  s->type("n");
  ASSERT_EQ(s->idle(), outcome::idle);
  EXPECT_EQ(s->mode(), 9);
  // The picture was paused before the page was opened and is still paused after it, so the two
  // times must be exactly equal.
  EXPECT_EQ(shown_time(*s), t);
  // Changed: both runs start again, 0.001 apart.
  s->type("n");
  type_for(*s, 0, "0.001");
  s->type(escape);
  ASSERT_EQ(s->idle(), outcome::idle);
  EXPECT_EQ(shown_time(*s), 0);
  EXPECT_EQ(shown_distance(*s), ".001");
}

TEST(lorenz_numbers, with_r_ten_both_runs_settle_on_a_steady_roll) {
  // The model: both runs end at the same resting point, the middle of a wing.
  const lorenz::parameters ten{10, 10, 8.0 / 3.0};
  state one = lorenz::start_1, two = lorenz::start_2;
  for (int n = 0; n < 12000; ++n) {  // 60 units of time
    one = lorenz::runge_kutta_step(one, lorenz::step_size, ten);
    two = lorenz::runge_kutta_step(two, lorenz::step_size, ten);
  }
  const double c = std::sqrt(8.0 / 3.0 * 9);
  for (const state& p : {one, two}) {
    EXPECT_NEAR(std::fabs(p.x), c, 1e-6);
    EXPECT_NEAR(p.y, p.x, 1e-6);
    EXPECT_NEAR(p.z, 9, 1e-6);
  }
  EXPECT_LT(lorenz::distance(one, two), 1e-9);
  // The picture: the distance shrinks, and the distance view says so.
  auto s = at_numbers_page();
  s->type("1" + escape + "pfffffvvvvv");
  s->pass_ms(2000);
  keys_then_pause(*s, "");
  EXPECT_GT(shown_time(*s), 60);
  EXPECT_TRUE(std::regex_match(shown_distance(*s), std::regex(R"(0|[0-9.]+E-(09|1[0-9]))")))
      << shown_distance(*s);
  // The rate of the resting point, -0.5955, fitted where the distance is more than rounding; by
  // t = 60 the runs are the very same numbers.
  EXPECT_NEAR(printed_rate(*s), -0.5955, 0.02) << growth_words(*s);
  EXPECT_NE(growth_words(*s).find("halving time 1.1"), std::string::npos) << growth_words(*s);
  EXPECT_EQ(trimmed(s->row(23)),
            "At t = 50.86 the runs became the same numbers: below the computer's precision.");
  // Both heads at one place: one white marker, where the resting point is.
  keys_then_pause(*s, "pv");
  const lorenz::pixel rest = projection(view::x_z).of(one, 0);
  EXPECT_EQ(
      s->count_pixels(lorenz::picture_left + rest.x - 2, lorenz::picture_top + rest.y - 1,
                      lorenz::picture_left + rest.x + 2, lorenz::picture_top + rest.y + 1, 15),
      15);
}

TEST(lorenz_numbers, runs_that_became_the_same_numbers_are_said_to_be_so) {
  auto s = at_numbers_page();
  type_for(*s, 0, "1E-15");
  s->type(escape + "pfffffvvvvv");
  for (const int ms : {100, 1200}) {  // t about 3, then about 40
    s->pass_ms(ms);
    keys_then_pause(*s, "");
    SCOPED_TRACE(shown_time(*s));
    ASSERT_EQ(shown_view(*s), "d-t");
    EXPECT_EQ(shown_distance(*s), "0");
    EXPECT_TRUE(std::regex_match(
        growth_words(*s), std::regex(R"(At t = 0\.3[12] the runs became the very same numbers: )"
                                     R"(their distance is 0\.)")))
        << growth_words(*s);
    EXPECT_EQ(trimmed(s->row(23)),
              "Their difference fell below the computer's precision, so they never part.");
    EXPECT_EQ(in_picture(*s, 12), 0) << "no line through the rounding";
    s->type("p");
  }
}

// ------------------------------------------------------------------------------ markers, trail

// Both runs after n steps of the classic system.
std::pair<state, state> runs_after(std::int64_t steps) {
  state one = lorenz::start_1, two = lorenz::start_2;
  for (std::int64_t n = 0; n < steps; ++n) {
    one = lorenz::runge_kutta_step(one);
    two = lorenz::runge_kutta_step(two);
  }
  return {one, two};
}

// The marker's 5 x 3 pixels around a pixel of the picture, all in one colour.
bool marker_at(const session& s, lorenz::pixel at, int colour) {
  // Adds the picture's corner, since projections count from there and count_pixels from the
  // screen's. The marker must lie wholly inside the picture and be covered by nothing, or the 15
  // pixels are not all found.
  const int x = lorenz::picture_left + at.x, y = lorenz::picture_top + at.y;
  return s.count_pixels(x - 2, y - 1, x + 2, y + 1, colour) == 15;
}

TEST(lorenz_markers, mark_the_heads_of_both_runs_in_every_view) {
  auto s = start();
  s->type(enter + "fffff");
  s->pass_ms(1400);  // t about 45: the runs have parted
  // The turning view is missing from the list because its angle depends on the clock; it is
  // checked by hand below.
  for (const view v : {view::x_z, view::x_y, view::y_z, view::x_t, view::distance}) {
    keys_then_pause(*s, "");
    SCOPED_TRACE(std::string(lorenz::view_name(v)));
    ASSERT_EQ(shown_view(*s), lorenz::view_name(v));
    // The shown time is in hundredths, two steps each, so an even number of steps comes back
    // exactly: 45.12 / 0.005 = 9024. llround takes away the rounding of the division.
    const auto steps = std::llround(shown_time(*s) / lorenz::step_size);
    const auto [one, two] = runs_after(steps);
    // The x-t picture starts again every 8000 steps, which is 40 units. The - 1 keeps step 8000 at
    // the right edge of the first picture: 7999 / 8000 is 0, while step 8001 gives 8000.
    const std::int64_t first = v == view::x_t ? (steps - 1) / 8000 * 8000 : 0;
    const projection p(v, first);
    if (v == view::distance) {
      // In the distance view the projection takes the decimal logarithm of the distance in x.
      EXPECT_TRUE(marker_at(*s, p.of({std::log10(lorenz::distance(one, two)), 0, 0}, steps), 15));
    } else {
      EXPECT_TRUE(marker_at(*s, p.of(one, steps), 14));
      EXPECT_TRUE(marker_at(*s, p.of(two, steps), 11));
    }
    // The picture is paused here, so this P sets it running and the next round can pause it again.
    s->type(v == view::x_t ? "vvp" : "vp");  // past the turning view to the distance view
    s->pass_ms(60);
  }
  // The turning view, turned by hand from the start: both heads in one white marker.
  keys_then_pause(*s, "cvvvv");
  s->type_key(platform::keys::right);
  ASSERT_EQ(s->idle(), outcome::idle);
  lorenz::outlook look;
  // At time 0 the view stands at angle 0, and one press of Right turns it by 5 degrees.
  look.angle_degrees = 5;
  EXPECT_TRUE(marker_at(*s, projection(view::turning, 0, look).of(lorenz::start_1, 0), 15));
}

TEST(lorenz_markers, leave_no_trace_behind_them) {
  auto s = start();
  s->type(enter + "fffff");
  s->pass_ms(1000);  // t about 32, every step still kept
  keys_then_pause(*s, "");
  // This picture grew step by step while the markers moved over it. It can equal the redrawn one
  // below only if each marker, on leaving, gave back exactly what was under it.
  const std::vector<int> drawn = picture(*s);
  // Round all six views to the butterfly again: redrawn from the steps, with no marker ever drawn
  // but the last.
  s->type("vvvvvv");
  ASSERT_EQ(s->idle(), outcome::idle);
  ASSERT_EQ(shown_view(*s), "x-z");
  EXPECT_EQ(picture(*s), drawn);
}

TEST(lorenz_trail, older_parts_fade_through_darker_colours_and_go_in_every_view) {
  auto s = start();
  s->type(enter + "fffff");
  s->pass_ms(1700);  // t about 55
  keys_then_pause(*s, "");
  const int whole = lit(*s);
  keys_then_pause(*s, "pt");
  EXPECT_LT(lit(*s), whole * 2 / 3) << "the oldest parts are gone";
  for (const view v : {view::x_z, view::x_y, view::y_z, view::x_t, view::turning, view::distance}) {
    SCOPED_TRACE(std::string(lorenz::view_name(v)));
    ASSERT_EQ(shown_view(*s), lorenz::view_name(v));
    if (v == view::distance) {
      for (const int colour : {10, 2}) EXPECT_GT(in_picture(*s, colour), 20) << colour;
    } else {
      // Run 1 goes from 14 through 6 to 4 and run 2 from 11 through 3 to 1. The distance view has
      // one curve and fades from 10 to 2.
      for (const int colour : {14, 6, 4, 11, 3, 1}) EXPECT_GT(in_picture(*s, colour), 20) << colour;
    }
    // After the sixth V the view is x-z again, so the count below is compared with a picture of
    // the same view.
    s->type("v");
    ASSERT_EQ(s->idle(), outcome::idle);
  }
  // T again: the whole picture is back.
  keys_then_pause(*s, "pt");
  // Colour 6 appears inside the picture only as part of a faded trail; the brown border lies
  // outside the counted rectangle.
  EXPECT_EQ(in_picture(*s, 6), 0);
  EXPECT_GE(lit(*s), whole);
}

TEST(lorenz_turning, the_arrows_turn_the_view_by_hand_and_a_lets_it_turn_again) {
  auto s = start();
  s->type(enter);
  s->pass_ms(2000);
  keys_then_pause(*s, "vvvv");
  ASSERT_EQ(shown_view(*s), "3-D");
  for (const std::uint8_t arrow :
       {platform::keys::right, platform::keys::left, platform::keys::up, platform::keys::down}) {
    // Taken anew for each arrow, because Left may turn back what Right has just done. Only the
    // change made by this one press counts.
    const std::set<std::pair<int, int>> axes = pixels_of(*s, 8);
    s->type_key(arrow);
    ASSERT_EQ(s->idle(), outcome::idle);
    EXPECT_NE(pixels_of(*s, 8), axes) << "turned by hand, paused too: " << int(arrow);
  }
  // Turned by hand, it stands still while the runs go on: the curve covers dots of the axes, and
  // no dot turns up anywhere new.
  const std::set<std::pair<int, int>> still = pixels_of(*s, 8);
  const auto newcomers = [&still](const session& now) {
    int count = 0;
    // Dots that have gone are not counted, so the curve may cover as many as it likes.
    for (const auto& p : pixels_of(now, 8)) count += still.contains(p) ? 0 : 1;
    return count;
  };
  s->type("p");
  s->pass_ms(3000);
  EXPECT_LT(newcomers(*s), 5);
  s->type("a");
  s->pass_ms(3000);
  EXPECT_GT(newcomers(*s), 50) << "A lets it turn by itself again";
}

// The pixels of a text in the small font with its top left at (x, y) of the screen.
std::set<std::pair<int, int>> glyph_pixels(int x, int y, std::string_view text) {
  std::set<std::pair<int, int>> out;
  for (std::size_t i = 0; i < text.size(); ++i)
    for (int gy = 0; gy < 8; ++gy)
      for (int gx = 0; gx < 8; ++gx)
        if (platform::font_8x8[static_cast<std::uint8_t>(text[i])][gy] & (0x80 >> gx))
          out.emplace(x + 8 * static_cast<int>(i) + gx, y + gy);
  return out;
}

TEST(lorenz_turning, the_axis_labels_keep_clear_of_the_keys_in_the_corner_and_of_one_another) {
  auto s = paused_at_start();  // t = 0: nothing in light grey but the labels and the keys
  s->type("vvvv");
  ASSERT_EQ(s->idle(), outcome::idle);
  ASSERT_EQ(shown_view(*s), "3-D");
  const std::string keys = "arrows: turn it   A: turn by itself";
  const int left = lorenz::picture_left + 4, top = lorenz::picture_top + 4;
  const std::set<std::pair<int, int>> keys_alone = glyph_pixels(left, top, keys);
  const std::size_t letters = glyph_pixels(0, 0, "x").size() + glyph_pixels(0, 0, "y").size() +
                              glyph_pixels(0, 0, "z").size();
  // What is light grey round the keys, with the gap texts keep.
  const auto near_the_keys = [&] {
    std::set<std::pair<int, int>> out;
    for (int y = top - lorenz::text_gap; y <= top + 7 + lorenz::text_gap; ++y)
      for (int x = left - lorenz::text_gap;
           x <= left + 8 * static_cast<int>(keys.size()) - 1 + lorenz::text_gap; ++x)
        if (s->pixel(x, y) == 7) out.emplace(x, y);
    return out;
  };
  int tilt = 15;
  for (const int wanted : {60, 85, 90}) {
    for (; tilt < wanted; tilt += 5) s->type_key(platform::keys::up);
    ASSERT_EQ(s->idle(), outcome::idle);
    for (int angle = 0; angle < 360; angle += 5) {
      SCOPED_TRACE("tilt " + std::to_string(tilt) + ", angle " + std::to_string(angle));
      EXPECT_EQ(near_the_keys(), keys_alone);
      // Every letter whole, none on another (at tilt 60 and angle 0, y and z are wanted at one
      // place; the runs' head lies far below them).
      if (tilt == 60) {
        EXPECT_EQ(pixels_of(*s, 7).size(), keys_alone.size() + letters);
      }
      s->type_key(platform::keys::right);
      ASSERT_EQ(s->idle(), outcome::idle);
    }
  }
}

TEST(lorenz_turning, a_label_goes_where_it_is_wanted_or_to_the_nearest_free_place) {
  using lorenz::text_box;
  const text_box keys = lorenz::box_of(4, 4, "arrows: turn it   A: turn by itself");
  // Free: where it is wanted.
  EXPECT_EQ(lorenz::place_label(lorenz::box_of(300, 100, "y"), std::vector{keys}),
            lorenz::box_of(300, 100, "y"));
  // On the keys, or touching them: just below them, the gap kept.
  for (const int y : {0, 4, 10, 13})
    EXPECT_EQ(lorenz::place_label(lorenz::box_of(100, y, "y"), std::vector{keys}),
              lorenz::box_of(100, 4 + 8 + lorenz::text_gap, "y"))
        << y;
  // On another label: beside it; off the picture: back inside it.
  const text_box z = lorenz::box_of(300, 100, "z");
  const text_box y = lorenz::place_label(lorenz::box_of(301, 101, "y"), std::vector{keys, z});
  EXPECT_TRUE(y.top > z.bottom + lorenz::text_gap || y.bottom < z.top - lorenz::text_gap ||
              y.left > z.right + lorenz::text_gap || y.right < z.left - lorenz::text_gap);
  EXPECT_EQ(lorenz::place_label(lorenz::box_of(-20, 400, "x"), {}),
            lorenz::box_of(0, lorenz::picture_height - 8, "x"));
  EXPECT_EQ(lorenz::place_label(lorenz::box_of(700, -3, "x"), {}),
            lorenz::box_of(lorenz::picture_width - 8, 0, "x"));
}

// ------------------------------------------------------------------------------ the machine's pace

TEST(lorenz_pace, slowed_to_thirty_thousand_the_turning_view_never_empties) {
  auto s = start();
  s->type(enter);
  s->pass_ms(20000);  // t = 20: the turning view shows its whole 20 units, 4000 steps
  s->type("vvvv");
  s->pass_ms(20);
  ASSERT_EQ(shown_view(*s), "3-D");
  s->memory().pace_rate = 30000;
  const int full = lit(*s);
  int least = full;
  const auto angle_at_start = pixels_of(*s, 8);
  for (int ms = 0; ms < 3000; ms += 10) {
    s->pass_ms(10);
    least = std::min(least, lit(*s));
  }
  EXPECT_GT(least, full * 3 / 4) << "a turn redrawn is no new drawing";
  EXPECT_NE(pixels_of(*s, 8), angle_at_start) << "and it turns";
}

TEST(lorenz_pace, slowed_to_a_thousand_the_trail_moves_on_as_the_curve_does) {
  const auto time_gained = [](bool trail) {
    auto s = start();
    s->type(enter);
    s->pass_ms(3000);
    if (trail) s->type("t");
    s->pass_ms(20);
    s->memory().pace_rate = 1000;
    const double before = shown_time(*s);
    s->pass_ms(10000);
    return shown_time(*s) - before;
  };
  const double plain = time_gained(false), trailing = time_gained(true);
  EXPECT_GT(plain, 5) << "a few lines a frame at a thousand a second";
  EXPECT_NEAR(trailing, plain, plain / 10);
}

}  // namespace
