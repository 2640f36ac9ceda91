/*
 * Drives the orbit program through a scripted session: keys are typed, simulated time passes until
 * the program waits again, and the tests then read text cells, colours, pixels and the clock. The
 * helpers build on one another, from the title screen to the orbit screen to a finished orbit, so
 * a test can begin where its subject begins. Counts and verdicts are held against a separate
 * calculation in this file and against the orbit functions called without a screen. Text positions
 * are row and column from 1, pixel positions x and y.
 */
#include "orbitride/orbitride.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "orbitride/outline.h"
#include "platform/video_memory.h"
#include "tests/session.h"

namespace {

using testing_support::session;
using outcome = platform::driver::outcome;

const std::string enter = "\r", escape = "\x1b";

// Started and waiting on the title screen.
std::unique_ptr<session> start() {
  auto s = std::make_unique<session>("orbitride");
  // EXPECT rather than ASSERT, because ASSERT can only be used in a function that returns void and
  // this one hands back the session.
  EXPECT_EQ(s->idle(), outcome::idle);
  return s;
}

// Past the title screen, at the first x prompt of the orbit screen.
std::unique_ptr<session> at_orbit_screen() {
  auto s = start();
  s->type(enter);
  EXPECT_EQ(s->idle(), outcome::idle);
  return s;
}

// Types a point and lets its orbit run to the end.
void ride(session& s, const std::string& x, const std::string& y) {
  // The program is idle again at the next prompt or at the cue of a full list, so the count and
  // the verdict are final by then. A failing ASSERT leaves only this helper; the test that called
  // it goes on.
  s.type(x + enter + y + enter);
  ASSERT_EQ(s.idle(), outcome::idle);
}

// The widths of the count fields take in the blanks behind the text, so a comparison also shows
// whether a shorter count has wiped out a longer one, as 8 after 4000 must.
std::string final_count(const session& s) { return s.text_at(1, 20, 18); }
std::string verdict(const session& s) { return s.text_at(2, 22, 10); }
std::string running_count(const session& s) { return s.text_at(1, 60, 17); }
std::string max_shown(const session& s) { return s.text_at(25, 55, 24); }

bool on_title(const session& s) {
  return s.mode() == 0 && s.text_at(4, 30, 15) == "The Orbit Ride!";
}

// The orbit of C as a careful calculator would follow it: every value formed in extended
// precision and rounded to single precision where it is stored, the same two flight tests.
struct reference_outcome {
  // One less than the steps completed, and never below 0.
  int iterations;
  bool in_set;
};
// Z starts at C, not at 0, so the first step already forms C^2 + C. For C = .4 + .4i that step
// gives .4 + .72i at pixel (400, 31). Nine steps complete and the tenth is caught, so the result
// is 9 - 1 = 8.
reference_outcome reference_orbit(float c_re, float c_im, int max_iterations) {
  float zr = c_re, zi = c_im;
  for (int step = 0;;) {
    const auto re = static_cast<float>(static_cast<long double>(zr) * zr -
                                       static_cast<long double>(zi) * zi + c_re);
    const auto im = static_cast<float>(2.0L * zr * zi + c_im);
    const auto x = static_cast<float>(320.0L + 200.0L * re);
    const auto y = static_cast<float>(175.0L - 200.0L * im);
    // Only the high side is tested here: a pixel far to the left or far above passes, and its
    // value is left to the test against 2000 below. The step is not yet counted when either test
    // catches it.
    if (x > 999 || y > 999) return {std::max(step - 1, 0), false};
    zr = re;
    zi = im;
    if (std::fabs(zr) > 2000 || std::fabs(zi) > 2000) return {std::max(step - 1, 0), false};
    // The count has to pass the maximum, not just reach it: with 4000, the 4001st completed step
    // ends the loop and 4000 is returned.
    if (++step > max_iterations) return {step - 1, true};
  }
}

// ------------------------------------------------------------------------------ title screen

TEST(orbitride_title, shows_panels_texts_legend_and_cue) {
  auto s = start();
  ASSERT_TRUE(on_title(*s));
  EXPECT_EQ(s->background(1, 1), 7);
  EXPECT_EQ(s->background(2, 5), 1);  // the blue panel, rows 2 to 23
  EXPECT_EQ(s->background(23, 74), 1);
  EXPECT_EQ(s->background(3, 10), 3);  // the cyan panel, rows 3 to 7
  EXPECT_EQ(s->background(7, 69), 3);
  EXPECT_EQ(s->foreground(4, 30), 15);
  EXPECT_EQ(s->text_at(6, 16, 10), "Based on \"");
  EXPECT_EQ(s->text_at(11, 35, 10), "Z = Z² + C");
  // The stored character code is checked besides the text, because the superscript two is outside
  // ASCII; the division sign further down is treated the same way.
  EXPECT_EQ(s->cell(11, 40).character, 253);
  EXPECT_EQ(s->text_at(15, 37, 31), "Values to try:    .3     &   .3");
  EXPECT_EQ(s->text_at(22, 54, 17), "-.5111  &  -.5111");
  EXPECT_EQ(s->text_at(16, 7, 21), "<Esc> stops iterating");
  EXPECT_EQ(s->text_at(19, 7, 24), " <D>  max iterations ÷ 2");
  EXPECT_EQ(s->cell(19, 28).character, 246);
  EXPECT_EQ(s->text_at(21, 7, 27), " <S>  Slow down amount = 0 ");
  EXPECT_EQ(s->text_at(22, 7, 18), " <Q>  Quit program");
  EXPECT_EQ(s->foreground(21, 7), 7);
  EXPECT_EQ(s->background(21, 7), 1);
  // The cue on the panel's black shadow row, the cursor hidden.
  EXPECT_EQ(s->text_at(24, 59, 7), "<Enter>");
  EXPECT_EQ(s->background(24, 59), 0);
  EXPECT_FALSE(s->cursor_visible());
}

TEST(orbitride_title, other_keys_are_dropped_and_esc_or_q_lead_to_the_credits_and_the_menu) {
  // The program ends in each round, so every key needs a session of its own.
  for (const std::string& key : {escape, std::string("q"), std::string("Q")}) {
    auto s = start();
    // None of these three keys has a meaning on the title screen, so the program must still be
    // waiting there afterwards.
    s->type("x 1");
    ASSERT_EQ(s->idle(), outcome::idle);
    EXPECT_TRUE(on_title(*s));
    s->type(key);
    ASSERT_EQ(s->idle(), outcome::idle);
    EXPECT_EQ(s->background(1, 1), 1) << "the credit screen";
    EXPECT_EQ(s->text_at(22, 65, 7), "<Enter>");
    s->type(enter);
    EXPECT_EQ(s->idle(), outcome::ended);
    EXPECT_EQ(s->started_program(), "menu.exe");
  }
}

TEST(orbitride_title, enter_opens_the_orbit_screen_and_t_comes_back_with_the_settings_reset) {
  auto s = at_orbit_screen();
  EXPECT_EQ(s->mode(), 9);
  EXPECT_TRUE(s->cursor_visible());
  // Lines off and a maximum of 8000 are set first, so that the defaults found after the return can
  // only come from a reset.
  s->type("l" + enter + "i" + enter + "t" + enter);
  ASSERT_EQ(s->idle(), outcome::idle);
  ASSERT_TRUE(on_title(*s));
  s->type(enter);
  ASSERT_EQ(s->idle(), outcome::idle);
  EXPECT_EQ(max_shown(*s), "Max iterations =  4000  ");
  EXPECT_EQ(s->foreground(21, 8), 15) << "trace lines on again";
  EXPECT_EQ(s->text_at(1, 1, 6), "x : ? ") << "the list starts at row 1 again";
  // T at the y prompt too.
  s->type(".3" + enter + "T" + enter);
  ASSERT_EQ(s->idle(), outcome::idle);
  EXPECT_TRUE(on_title(*s));
}

// ------------------------------------------------------------------------------ slow-down

TEST(orbitride_slow_down, answered_on_the_title_paces_every_step_and_stays_for_the_run) {
  auto s = start();
  s->type("s");
  ASSERT_EQ(s->idle(), outcome::idle);
  EXPECT_EQ(s->text_at(21, 7, 32), " <S>  Slow down amount (1-4) :? ");
  EXPECT_TRUE(s->cursor_visible());
  // Kept from before the refused answer, so that the row can be compared around the message that
  // will be written into it.
  const std::string quit_row = s->row(22);
  s->type("2x" + enter);
  ASSERT_EQ(s->idle(), outcome::idle);
  // Refused: the message below the question, inside the panel, and the question again in its
  // place with the refused answer gone; the Quit legend, the values and the panel stay whole.
  EXPECT_EQ(s->text_at(22, 30, 15), "Redo from start");
  EXPECT_EQ(s->background(22, 30), 1);
  // The message fills columns 30 to 44. The row is compared from column 1 to 24 and from column 45
  // on, which is index 44 of the saved string.
  EXPECT_EQ(s->text_at(22, 1, 24), quit_row.substr(0, 24));
  EXPECT_EQ(s->text_at(22, 45, 36), quit_row.substr(44));
  EXPECT_EQ(s->text_at(21, 7, 35), " <S>  Slow down amount (1-4) :?    ");
  EXPECT_EQ(s->text_at(21, 55, 13), ".349   &   .3");
  EXPECT_EQ(s->row(23).substr(4, 70), std::string(70, ' '));
  EXPECT_EQ(s->background(23, 4), 7);
  EXPECT_EQ(s->background(23, 5), 1);
  EXPECT_EQ(s->cursor_row(), 21);
  // The question starts in column 7 and is 32 characters long, so the answer begins in column 39.
  EXPECT_EQ(s->cursor_column(), 39);
  // A long answer stops a blank short of the values to try.
  s->type(std::string(20, '9'));
  ASSERT_EQ(s->idle(), outcome::idle);
  EXPECT_EQ(s->text_at(21, 39, 17), std::string(15, '9') + " .");
  // Fifteen backspaces remove exactly the digits that were accepted, so the answer that counts is
  // 2.
  s->type(std::string(15, '\b') + "2" + enter);
  ASSERT_EQ(s->idle(), outcome::idle);
  ASSERT_EQ(s->mode(), 9) << "straight to the orbit screen";

  // C = .4 + .4i flies off in its tenth step: nine pauses of 2000 counting steps of 1 us.
  const std::int64_t before = s->time_us();
  ride(*s, ".4", ".4");
  const std::int64_t took = s->time_us() - before;
  // Amount 2 makes each pause 2000 us. The tenth step is caught before its pause, which leaves 9 *
  // 2000 = 18000 us; the margin of 1000 us above that is for the rest of the work.
  EXPECT_GE(took, 9 * 2000);
  EXPECT_LT(took, 9 * 2000 + 1000);

  // Unlike the maximum and the trace lines, the amount must survive the way back to the title
  // screen.
  s->type("t" + enter);
  ASSERT_EQ(s->idle(), outcome::idle);
  EXPECT_EQ(s->text_at(21, 7, 27), " <S>  Slow down amount = 2 ");
}

TEST(orbitride_slow_down, amounts_of_zero_or_less_mean_no_pause) {
  auto s = start();
  // The key S and its answer are typed in one go; the orbit screen follows directly, without
  // another Enter.
  s->type("s-3" + enter);
  ASSERT_EQ(s->idle(), outcome::idle);
  const std::int64_t before = s->time_us();
  ride(*s, ".4", ".4");
  // With even the smallest whole amount, 1, nine pauses would take 9000 us, so staying below 1000
  // shows that there was none.
  EXPECT_LT(s->time_us() - before, 1000);
}

TEST(orbitride_slow_down, a_huge_amount_still_lets_esc_stop_the_orbit) {
  auto s = start();
  s->type("s1E30" + enter);
  ASSERT_EQ(s->idle(), outcome::idle);
  s->type(".3" + enter + ".3" + enter);
  // Time is passed in fixed slices because the program would not become idle during so long a
  // pause. Esc therefore arrives inside the pause, and must be noticed there and not only between
  // steps.
  s->pass_ms(1000);
  s->type(escape);
  s->pass_ms(500);
  // An orbit stopped by Esc has not flown off, so it is reported as inside.
  EXPECT_EQ(verdict(*s), "Inside Set");
  EXPECT_EQ(s->text_at(1, 1, 6), "x : ? ") << "the next point is asked";
}

// ------------------------------------------------------------------------------ orbit screen

TEST(orbitride_screen, shows_dotted_axes_labels_legend_and_the_maximum) {
  auto s = at_orbit_screen();
  // Dotted axes in white, the first drawing colour of the graphics screen.
  EXPECT_EQ(s->pixel(320, 1), 15);
  EXPECT_EQ(s->pixel(320, 2), 0);
  EXPECT_EQ(s->pixel(320, 349), 15);
  EXPECT_EQ(s->pixel(1, 175), 15);
  EXPECT_EQ(s->pixel(2, 175), 0);
  EXPECT_EQ(s->pixel(639, 175), 15);
  EXPECT_EQ(s->text_at(1, 42, 9), "y (imag.)");
  EXPECT_EQ(s->text_at(12, 72, 8), "x (real)");
  EXPECT_EQ(s->foreground(1, 42), 7);
  const std::vector<std::string> legend = {"C)lear", "L)ines on/off", "I)ncrease iterations",
                                           "D)ecrease iterations", "T)itle screen"};
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(s->text_at(20 + i, 1, static_cast<int>(legend[static_cast<std::size_t>(i)].size())),
              legend[static_cast<std::size_t>(i)]);
  // In "L)ines on/off" the word "on" starts in column 8, the slash is column 10 and "off" starts
  // in column 11. Other tests read the state of the lines from columns 8 and 11.
  EXPECT_EQ(s->foreground(21, 8), 15);  // "on" bright
  EXPECT_EQ(s->foreground(21, 10), 7);  // "/off" grey
  EXPECT_EQ(s->text_at(25, 1, 21), "<Esc> stops iterating");
  EXPECT_EQ(max_shown(*s), "Max iterations =  4000  ");
  EXPECT_EQ(s->foreground(25, 55), 15);
}

TEST(orbitride_screen, plots_every_outline_point_and_its_mirror_image) {
  auto s = at_orbit_screen();
  for (const orbitride::outline_point& p : orbitride::outline_points) {
    ASSERT_EQ(s->pixel(p.x, p.y), 15) << p.x << ", " << p.y;
    // The table holds one half of the outline. The real axis is at y = 175, so the mirror image of
    // y is 2 * 175 - y = 350 - y; the point (303, 35) has its partner at (303, 315).
    ASSERT_EQ(s->pixel(p.x, 350 - p.y), 15) << p.x << ", " << 350 - p.y;
  }
  EXPECT_EQ(s->pixel(35, 175), 15);
  EXPECT_EQ(s->pixel(303, 35), 15);
  EXPECT_EQ(s->pixel(303, 315), 15);
  // Left of the outline's tip and above its top nothing is lit.
  EXPECT_EQ(s->count_pixels(0, 30, 34, 174, 15), 0);
  EXPECT_EQ(s->count_pixels(0, 176, 34, 260, 15), 0);
  EXPECT_EQ(s->count_pixels(330, 30, 400, 34, 15), 0);
}

// ------------------------------------------------------------------------------ orbits

TEST(orbitride_orbit, a_bounded_orbit_counts_to_the_maximum_and_is_inside) {
  auto s = at_orbit_screen();
  EXPECT_EQ(s->text_at(1, 1, 6), "x : ? ");
  EXPECT_EQ(s->cursor_column(), 7);
  ride(*s, ".3", ".3");
  EXPECT_EQ(final_count(*s), " 4000 iterations  ");
  EXPECT_EQ(verdict(*s), "Inside Set");
  EXPECT_EQ(running_count(*s), "4000 iterations  ");
  EXPECT_EQ(s->text_at(1, 18, 1), " ") << "the spinner is erased";
  // The start cross at C's pixel (380, 115), drawn again over the first dot.
  for (int d = -5; d <= 5; ++d) {
    EXPECT_EQ(s->pixel(380 + d, 115), 14);
    EXPECT_EQ(s->pixel(380, 115 + d), 14);
  }
  EXPECT_GT(s->count_pixels(0, 30, 639, 270, 12), 0) << "red trace lines";
  EXPECT_GT(s->count_pixels(0, 30, 639, 270, 15), 0) << "white orbit dots";
  // The next point is asked three rows down, with the count reset.
  EXPECT_EQ(s->text_at(4, 1, 6), "x : ? ");
  s->type(".4" + enter + ".4" + enter);
  ASSERT_EQ(s->idle(), outcome::idle);
  // The blanks behind the 8 cover what was left of " 4000 iterations".
  EXPECT_EQ(final_count(*s), " 8 iterations     ");
  EXPECT_EQ(verdict(*s), "Out of set");
  // This orbit is over before the running count is refreshed, so the field still shows the 0 it
  // was reset to.
  EXPECT_EQ(running_count(*s), "   0 iterations  ");
  EXPECT_EQ(s->text_at(7, 1, 6), "x : ? ");
}

// The expected result for one typed text, which serves as both the real and the imaginary part of
// C.
struct value_case {
  std::string typed;
  int iterations;
  bool in_set;
};

// GoogleTest finds this function by the type of its argument and uses it to name the parameter in
// its messages. The second one, for huge_case, does the same.
void PrintTo(const value_case& c, std::ostream* os) { *os << c.typed << " & " << c.typed; }

// The fixture holds nothing, since every test starts a session of its own.
class orbitride_values_to_try : public ::testing::TestWithParam<value_case> {};

// Each pair of the title screen, typed for both parts.
TEST_P(orbitride_values_to_try, give_the_count_and_verdict_of_a_careful_calculation) {
  // Three results must agree with the table: the reference calculation, follow_orbit without a
  // screen, and the running program. The reference comes first and stops the test on a mismatch,
  // so a wrong table entry is not blamed on the program.
  const value_case& c = GetParam();
  // Converted by the platform's own routine, so that the calculation starts from the same single
  // precision number as the typed text.
  const float v = platform::text_value(c.typed);
  const reference_outcome expected = reference_orbit(v, v, 4000);
  ASSERT_EQ(expected.iterations, c.iterations);
  ASSERT_EQ(expected.in_set, c.in_set);
  const orbitride::orbit_outcome model = orbitride::follow_orbit({v, v}, 4000);
  EXPECT_EQ(model.iterations, c.iterations);
  EXPECT_EQ(model.in_set, c.in_set);

  auto s = at_orbit_screen();
  ride(*s, c.typed, c.typed);
  // Built up in steps: " " + std::to_string(...) trips a false -Wrestrict of GCC 12 at -O2.
  std::string count(1, ' ');
  count.append(std::to_string(c.iterations)).append(" iterations");
  EXPECT_EQ(s->text_at(1, 20, static_cast<int>(count.size())), count);
  EXPECT_EQ(verdict(*s), c.in_set ? "Inside Set" : "Out of set");
}

// The values lie close to the edge of the set: .35 lasts to the maximum, while .351 is out after
// 285. Every rounded result feeds the next step, so a long escape such as the 2695 of -.5111 also
// tests where the program rounds.
INSTANTIATE_TEST_SUITE_P(
    title_screen, orbitride_values_to_try,
    ::testing::Values(value_case{".3", 4000, true}, value_case{".4", 8, false},
                      value_case{".35", 4000, true}, value_case{".355", 27, false},
                      value_case{".352", 38, false}, value_case{".351", 285, false},
                      value_case{".349", 4000, true}, value_case{"-.5111", 2695, false}));

TEST(orbitride_orbit, empty_answers_and_text_read_as_zero_and_are_marked) {
  auto s = at_orbit_screen();
  // One part is left empty and the other has no number in it. Both give 0, and the mark of six
  // characters covers the "abc" completely.
  ride(*s, "", "abc");
  EXPECT_EQ(s->text_at(1, 1, 12), "x : ? 0     ");
  EXPECT_EQ(s->text_at(2, 1, 12), "y : ? 0     ");
  EXPECT_EQ(verdict(*s), "Inside Set");
  // From C = 0 every step gives 0 again, so the orbit runs to the maximum on a single pixel and
  // the cross has the last word there.
  EXPECT_EQ(s->pixel(320, 175), 14) << "C = 0 stays at the origin, under its cross";
  EXPECT_EQ(s->count_pixels(0, 30, 639, 270, 12), 0) << "no line leaves the origin";
}

TEST(orbitride_orbit, esc_stops_a_running_orbit_inside_the_set) {
  auto s = at_orbit_screen();
  s->type(".3" + enter + ".3" + enter);
  s->pass_ms(5);
  EXPECT_NE(s->text_at(1, 18, 1), " ") << "the spinner turns";
  s->type(escape);
  ASSERT_EQ(s->idle(), outcome::idle);
  EXPECT_EQ(verdict(*s), "Inside Set");
  // stoi skips the leading blank and stops at the blank before the word, so it reads just the
  // number.
  const int count = std::stoi(final_count(*s));
  // The limits are wide because the exact count after 5 ms depends on how long a step takes; they
  // only show that the orbit was under way and far from its 4000.
  EXPECT_GT(count, 100);
  EXPECT_LT(count, 1000);
}

TEST(orbitride_orbit, i_and_d_act_on_a_running_orbit) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"d", " 2000 iterations  "}, {"i", " 8000 iterations  "}, {"ii", " 16000 iterations "}};
  for (const auto& [keys, count] : cases) {
    SCOPED_TRACE(keys);
    auto s = at_orbit_screen();
    s->type(".3" + enter + ".3" + enter);
    // After 5 ms the orbit has made fewer than 1000 steps, as the Esc test shows, so halving the
    // maximum to 2000 still comes in time.
    s->pass_ms(5);
    s->type(keys);
    ASSERT_EQ(s->idle(), outcome::idle);
    EXPECT_EQ(final_count(*s), count);
    EXPECT_EQ(verdict(*s), "Inside Set");
  }
}

TEST(orbitride_orbit, l_during_an_orbit_switches_the_lines_it_draws) {
  auto s = at_orbit_screen();
  s->type(".3" + enter + ".3" + enter);
  s->pass_ms(1);
  s->type("l");
  ASSERT_EQ(s->idle(), outcome::idle);
  EXPECT_EQ(s->foreground(21, 11), 15) << "off bright";
  EXPECT_EQ(s->foreground(21, 8), 7);
}

TEST(orbitride_orbit, a_count_past_9999_overflows_its_field_and_leaves_nothing_behind) {
  auto s = at_orbit_screen();
  // Two doublings raise the maximum from 4000 to 16000, and C = 0 is sure to reach it.
  s->type("i" + enter + "i" + enter);
  ride(*s, "0", "0");
  // The number field has four places. A longer number is printed in full behind a percent sign, as
  // in BASIC's PRINT USING, and then takes all 17 columns; the blanks behind the next count have
  // to clear that width.
  EXPECT_EQ(running_count(*s), "%16000 iterations");
  EXPECT_EQ(final_count(*s), " 16000 iterations ");
  s->type(".4" + enter + ".4" + enter);
  ASSERT_EQ(s->idle(), outcome::idle);
  EXPECT_EQ(running_count(*s), "   0 iterations  ");
}

// The coordinates as they are typed, so the conversion from text is tested along with the orbit.
struct huge_case {
  std::string x, y;
};

void PrintTo(const huge_case& c, std::ostream* os) { *os << c.x << " & " << c.y; }

class orbitride_huge_values : public ::testing::TestWithParam<huge_case> {};

// Orbits whose pixels lie far beyond the screen, even at infinity: nothing shows, the orbit is
// out of the set, and a first step already caught counts 0.
TEST_P(orbitride_huge_values, draw_nothing_and_are_out_of_set) {
  auto s = at_orbit_screen();
  // Outline and axes are white like the orbit dots, so only a comparison with the count before the
  // orbit can show a new dot. Rows y = 56 to 265 lie between the prompts of text row 4 and the
  // legend, which starts at y = 266.
  const int white_before = s->count_pixels(0, 56, 639, 265, 15);
  ride(*s, GetParam().x, GetParam().y);
  EXPECT_EQ(verdict(*s), "Out of set");
  EXPECT_EQ(final_count(*s), " 0 iterations     ");
  EXPECT_EQ(s->count_pixels(0, 0, 639, 349, 14), 0) << "no cross";
  EXPECT_EQ(s->count_pixels(0, 0, 639, 349, 12), 0) << "no line";
  EXPECT_EQ(s->count_pixels(0, 56, 639, 265, 15), white_before) << "no dot";
}

// Squaring 1E38 exceeds single precision and gives infinity. With 0 and 1E38 both pixel
// coordinates become minus infinity, which passes the test against 999, and only the value test
// catches the step. C = 3 is the plain case: 9 + 3 = 12 gives x = 2720.
INSTANTIATE_TEST_SUITE_P(coordinates, orbitride_huge_values,
                         ::testing::Values(huge_case{"1E38", "0"}, huge_case{"-1E38", "0"},
                                           huge_case{"0", "1E38"}, huge_case{"0", "-1E38"},
                                           huge_case{"3.4E38", "3.4E38"},
                                           huge_case{"-3E38", "-3E38"}, huge_case{"1E38", "-1E38"},
                                           huge_case{"-1E38", "3.4E38"}, huge_case{"3", "0"}));

// ------------------------------------------------------------------------------ prompts

TEST(orbitride_prompt, l_at_the_x_prompt_switches_the_lines_and_asks_again_on_the_same_row) {
  auto s = at_orbit_screen();
  s->type("l" + enter);
  ASSERT_EQ(s->idle(), outcome::idle);
  EXPECT_EQ(s->text_at(21, 1, 13), "L)ines on/off");
  EXPECT_EQ(s->foreground(21, 8), 7);    // "on/" grey
  EXPECT_EQ(s->foreground(21, 11), 15);  // "off" bright
  // The typed letter is blanked out before the prompt waits again on the same row.
  EXPECT_EQ(s->text_at(1, 1, 12), "x : ?       ");
  EXPECT_EQ(s->cursor_row(), 1);
  EXPECT_EQ(s->cursor_column(), 7);
  ride(*s, ".3", ".3");
  EXPECT_EQ(s->count_pixels(0, 0, 639, 349, 12), 0) << "no trace lines";
  EXPECT_GT(s->count_pixels(0, 30, 639, 270, 15), 0);
}

TEST(orbitride_prompt, an_answer_takes_six_characters_the_width_of_the_zero_mark) {
  auto s = at_orbit_screen();
  // Seven keys and then eight: the first answer loses its last 9, the second its g and h, which
  // makes the three bells.
  s->type("-.51119" + enter + "abcdefgh" + enter);
  ASSERT_EQ(s->idle(), outcome::idle);
  EXPECT_EQ(s->bells(), 3u) << "one for each key past the sixth";
  EXPECT_EQ(s->text_at(1, 1, 13), "x : ? -.5111 ");
  EXPECT_EQ(s->text_at(2, 1, 13), "y : ? 0      ") << "no trace of the refused answer";
}

TEST(orbitride_prompt, i_and_d_stop_at_their_limits) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"i", {" 8000 ", " 16000", " 16000"}},
      {"d", {" 2000 ", " 1000 ", " 500  ", " 250  ", " 125  ", " 125  "}},
  };
  for (const auto& [key, shown] : cases) {
    auto s = at_orbit_screen();
    for (const std::string& value : shown) {
      s->type(key + enter);
      ASSERT_EQ(s->idle(), outcome::idle);
      EXPECT_EQ(s->text_at(25, 55, 23), "Max iterations = " + value) << key;
      EXPECT_EQ(s->cursor_row(), 1) << "asked again on the same row";
    }
  }
  // From 125, I doubles again; at the y prompt too.
  auto s = at_orbit_screen();
  for (int i = 0; i < 5; ++i) s->type("d" + enter);
  // The command is given between x and y. The x answer must be kept, so only y is asked again
  // before the orbit runs.
  s->type(".3" + enter + "i" + enter);
  ASSERT_EQ(s->idle(), outcome::idle);
  EXPECT_EQ(s->text_at(25, 55, 23), "Max iterations =  250  ");
  EXPECT_EQ(s->text_at(2, 1, 6), "y : ? ");
  s->type(".3" + enter);
  ASSERT_EQ(s->idle(), outcome::idle);
  EXPECT_EQ(final_count(*s), " 250 iterations   ");
}

TEST(orbitride_prompt, c_clears_the_screen_and_asks_again_at_row_1) {
  auto s = at_orbit_screen();
  ride(*s, ".3", ".3");
  ride(*s, ".4", ".4");
  // Two finished points take rows 1 to 6, so this prompt is on row 7 and its text has to disappear
  // with the screen.
  s->type("c" + enter);  // at row 7
  ASSERT_EQ(s->idle(), outcome::idle);
  EXPECT_EQ(s->count_pixels(0, 0, 639, 349, 14), 0) << "the crosses are gone";
  EXPECT_EQ(s->count_pixels(0, 0, 639, 349, 12), 0);
  EXPECT_EQ(s->text_at(7, 1, 6), std::string(6, ' '));
  EXPECT_EQ(s->text_at(1, 1, 6), "x : ? ");
  EXPECT_EQ(s->pixel(303, 315), 15) << "the outline again";
  // C at the y prompt goes back to x at row 1; the next point is asked at row 4.
  s->type(".4" + enter + "c" + enter);
  ASSERT_EQ(s->idle(), outcome::idle);
  EXPECT_EQ(s->text_at(1, 1, 6), "x : ? ");
  EXPECT_EQ(s->text_at(2, 1, 6), std::string(6, ' '));
  ride(*s, ".4", ".4");
  EXPECT_EQ(s->text_at(4, 1, 6), "x : ? ");
}

TEST(orbitride_prompt, the_fifth_point_waits_at_the_cue_then_clears_the_screen) {
  auto s = at_orbit_screen();
  // Each point takes three rows, so four prompts at 1, 4, 7 and 10 fill the list.
  for (int row : {1, 4, 7, 10}) {
    EXPECT_EQ(s->text_at(row, 1, 6), "x : ? ") << row;
    ride(*s, ".4", ".4");
  }
  // The list is full: the cue covers the maximum's line, the orbits stay.
  EXPECT_EQ(s->text_at(25, 55, 24), "               <Enter>  ");
  EXPECT_FALSE(s->cursor_visible());
  EXPECT_GT(s->count_pixels(0, 0, 639, 349, 14), 0);
  s->type("q");  // Q only ends the wait here
  ASSERT_EQ(s->idle(), outcome::idle);
  EXPECT_EQ(s->mode(), 9);
  EXPECT_TRUE(s->cursor_visible());
  EXPECT_EQ(s->count_pixels(0, 0, 639, 349, 14), 0);
  EXPECT_EQ(s->text_at(1, 1, 6), "x : ? ");
  EXPECT_EQ(s->text_at(10, 1, 6), std::string(6, ' '));
  EXPECT_EQ(max_shown(*s), "Max iterations =  4000  ");
  EXPECT_EQ(s->pixel(320, 1), 15);
  ride(*s, ".4", ".4");
  EXPECT_EQ(s->text_at(4, 1, 6), "x : ? ");
}

TEST(orbitride_prompt, the_slow_down_question_at_the_full_list_leaves_a_blue_screen) {
  auto s = at_orbit_screen();
  for (int i = 0; i < 4; ++i) ride(*s, ".4", ".4");
  // S at the cue of the full list opens the same question as on the title screen, in the same
  // place: row 21, with its range in column 30.
  s->type("s");
  ASSERT_EQ(s->idle(), outcome::idle);
  EXPECT_EQ(s->text_at(21, 30, 9), "(1-4) :? ");
  s->type("1" + enter);
  ASSERT_EQ(s->idle(), outcome::idle);
  // The blue comes from giving colour 0 another palette entry. Pixels of value 0 turn blue while
  // their stored value stays 0, so the palette is tested and not a pixel.
  EXPECT_EQ(s->memory().palette[0], platform::standard_palette[1]) << "blue background";
  EXPECT_EQ(s->pixel(320, 1), 7) << "grey axes";
  EXPECT_EQ(s->pixel(1, 175), 7);
  EXPECT_EQ(s->pixel(303, 35), 15) << "the outline white";
  const std::int64_t before = s->time_us();
  ride(*s, ".4", ".4");
  // Amount 1 pauses 1000 us after each of the nine completed steps.
  EXPECT_GE(s->time_us() - before, 9 * 1000) << "slowed down";
  EXPECT_EQ(verdict(*s), "Out of set");
  // The title screen ends the blue, and the next orbit screen is black again.
  s->type("t" + enter);
  ASSERT_EQ(s->idle(), outcome::idle);
  EXPECT_EQ(s->text_at(21, 7, 27), " <S>  Slow down amount = 1 ");
  s->type(enter);
  ASSERT_EQ(s->idle(), outcome::idle);
  EXPECT_EQ(s->memory().palette[0], platform::standard_palette[0]);
  EXPECT_EQ(s->pixel(320, 1), 15);
}

// ------------------------------------------------------------------------------ the model

TEST(orbitride_model, pixels_of_huge_values_are_infinite_not_undefined) {
  // 200 * 3.4e38 is about 6.8e40, beyond single precision. The imaginary part is negative because
  // y is formed by subtraction, so both coordinates become plus infinity.
  const orbitride::pixel_point p = orbitride::pixel_of({3.4e38f, -3.4e38f}, 200);
  EXPECT_TRUE(std::isinf(p.x) && p.x > 0);
  EXPECT_TRUE(std::isinf(p.y) && p.y > 0);
  EXPECT_TRUE(orbitride::flies_off_screen(p));
  const orbitride::complex_point z = orbitride::orbit_step({3.4e38f, 0}, {3.4e38f, 0});
  EXPECT_TRUE(std::isinf(z.re));
  EXPECT_TRUE(orbitride::flies_off(z));
  EXPECT_EQ(orbitride::follow_orbit({3, 0}, 4000).iterations, 0);
}

}  // namespace
