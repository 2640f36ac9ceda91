/*
 * Drives the whole program through a simulated session: each test types keys, lets the session run
 * until it waits for input or for a set time, then reads back text, colours and pixels. Expected
 * figures come from a separate calculation: reference_run forms the generations, distinct_of
 * counts them and decimals turns them into printed digits. Plot tests mostly go from at_prompt
 * through first_run and next_run, which rely on keys typed ahead being read one per run. The last
 * two tests call the model functions directly, with no session.
 */
#include "growthlab/growthlab.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "tests/session.h"

namespace {

using testing_support::session;
using testing_support::session_options;
using outcome = platform::driver::outcome;

const std::string enter = "\r", escape = "\x1b";

// The start time matters only to tests that watch the clock; the midnight test passes its own, the
// others take the platform's default.
session_options options_at(std::int64_t time_of_day_us = platform::virtual_start_us) {
  session_options o;
  o.module = "growthlab";
  o.start_time_of_day_us = time_of_day_us;
  return o;
}

std::unique_ptr<session> start(std::int64_t time_of_day_us = platform::virtual_start_us) {
  return std::make_unique<session>("growthlab", options_at(time_of_day_us));
}

// Past the title screen, at the B prompt.
std::unique_ptr<session> at_prompt() {
  auto s = start();
  s->type(enter);
  // EXPECT rather than ASSERT, because a fatal assertion returns without a value and so compiles
  // only in a void function.
  EXPECT_EQ(s->idle(), outcome::idle);
  return s;
}

// Types an answer and lets one run be drawn; the P typed ahead pauses after it.
void first_run(session& s, const std::string& answer) {
  // The P must be queued together with the answer. Typed later, it would find that further runs
  // had already been drawn, since only half a second passes between two of them.
  s.type(answer + enter + "p");
  // A failed ASSERT here leaves this helper only; the calling test goes on with its own checks.
  ASSERT_EQ(s.idle(), outcome::idle);
  ASSERT_EQ(s.text_at(1, 1, 7), "Proceed") << "not paused after the run";
}

// Ends the pause and pauses again after the next run.
void next_run(session& s) {
  // Enter ends the pause, one run is drawn with the stepped B, and the queued P is then read after
  // that run.
  s.type(enter + "p");
  ASSERT_EQ(s.idle(), outcome::idle);
}

// The label "Growth Factor: B = " fills columns 55 to 73, so the number starts at 74. Five columns
// hold the longest usual form, 3.999; shorter ones come back padded with blanks, as in "0.5  ".
std::string shown_b(const session& s) { return s.text_at(3, 74, 5); }

// The population values of a run from 0.5, formed here in extended precision and rounded to
// single precision at every store, as a student's careful calculator would.
std::vector<float> reference_run(float b) {
  std::vector<float> values;
  float p = 0.5f;
  for (int g = 1; g <= 100; ++g) {
    const long double next = (1.0L - p) * p * b;
    // The rounded value is fed into the next generation. Carrying the wider result along instead
    // would change the later digits, and with them which generations are exactly equal.
    p = static_cast<float>(next);
    values.push_back(p);
  }
  return values;
}

// Distinct values in the order of first appearance, with their counts.
std::vector<std::pair<float, int>> distinct_of(const std::vector<float>& values) {
  std::map<float, int> counts;
  // Counting needs a pass of its own, because the map orders by value and loses the order of
  // appearance. For .5, .25, .5 the result is (.5, 2), (.25, 1).
  for (float v : values) ++counts[v];
  std::vector<std::pair<float, int>> out;
  std::map<float, bool> listed;
  for (float v : values)
    if (!listed[v]) {
      // Looking up a value not yet in the map creates it as false, so a value is listed at its
      // first appearance and skipped afterwards.
      listed[v] = true;
      out.emplace_back(v, counts[v]);
    }
  return out;
}

// A value of [0, 1) as the analysis prints it: its 7 significant digits, rounded half up to the
// places after the point, no digit before the point.
std::string decimals(float v, int places) {
  // Zero prints with exponent 0, which would make the count of leading zeros below -1, a huge
  // number once converted to size_t. Other values passed here must lie between 0 and 1, so their
  // exponent is at most -1.
  if (v == 0) return std::string(".").append(static_cast<std::size_t>(places), '0');
  char digits[32];
  std::snprintf(digits, sizeof digits, "%.6e", static_cast<double>(v));  // d.dddddde-XX
  // Offset 9 is the sign of the exponent: one digit, the point, six digits and the e come before
  // it. 8.000000e-01 gives -1.
  const int exponent = std::atoi(digits + 9);
  const std::string significant = std::string(1, digits[0]) + std::string(digits + 2, 6);
  // Exponent -1 needs no zero after the point and -2 needs one: .05 becomes "0" followed by
  // "5000000".
  std::string fraction = std::string(static_cast<std::size_t>(-exponent - 1), '0') + significant;
  const auto n = static_cast<std::size_t>(places);
  if (fraction.size() > n) {
    const bool up = fraction[n] >= '5';
    fraction.resize(n);
    // Carries the rounding leftwards: .05999996 at 7 places is cut to 0599999, its dropped 6
    // rounds up, and the nines turn to 0 until the 5 becomes 6, giving .0600000. With 7 or 8
    // places, digits are dropped only if the fraction has a leading zero, so the carry always
    // finds a digit to stop at.
    for (std::size_t i = n; up && i-- > 0;) {
      if (fraction[i] == '9') {
        fraction[i] = '0';
      } else {
        ++fraction[i];
        break;
      }
    }
  }
  // Fills up with zeros when there are fewer digits than places: 8000000 becomes 80000000 at 8
  // places.
  fraction.resize(n, '0');
  return "." + fraction;
}

// ------------------------------------------------------------------------------ the B prompt

TEST(growthlab_prompt, shows_the_default_answer_where_typing_starts) {
  auto s = at_prompt();
  EXPECT_EQ(s->mode(), 9);
  EXPECT_EQ(s->text_at(1, 1, 21), "Enter B value... ? .5");
  EXPECT_EQ(s->cursor_row(), 1);
  // Column 20 holds the point of the default .5, so the first typed character overwrites the
  // default.
  EXPECT_EQ(s->cursor_column(), 20);
}

// One typed answer and the five columns shown for B after the first and second run, trailing
// blanks included.
struct answer_case {
  std::string typed;
  bool model_limit;
  std::string first_b, second_b;  // second_b "" : the series ends after the first run
};

// GoogleTest finds this by the argument's type and uses it to name the case in failure messages;
// it has to stay in the same namespace as answer_case.
void PrintTo(const answer_case& c, std::ostream* os) { *os << "answer \"" << c.typed << "\""; }

class growthlab_answers : public ::testing::TestWithParam<answer_case> {};

TEST_P(growthlab_answers, give_the_b_shown_and_its_step) {
  const answer_case& c = GetParam();
  auto s = at_prompt();
  if (c.model_limit) {
    // No P is typed ahead here, so that the program stays on the model-limit text while it is
    // checked. Enter then lets the runs start, and the P pauses after the first.
    s->type(c.typed + enter);
    ASSERT_EQ(s->idle(), outcome::idle);
    EXPECT_EQ(s->text_at(4, 25, 24), "This mathematical model,");
    EXPECT_EQ(s->text_at(6, 23, 28), "Pop2 = Pop1 x B x (1 - Pop1)");
    EXPECT_EQ(s->text_at(8, 10, 55), "does not apply for B values equal to or greater than 4.");
    EXPECT_EQ(s->text_at(24, 65, 7), "<Enter>");
    EXPECT_EQ(s->text_at(1, 1, 28), std::string(28, ' ')) << "the prompt is erased";
    s->type(enter + "p");
  } else {
    s->type(c.typed + enter + "p");
  }
  ASSERT_EQ(s->idle(), outcome::idle);
  ASSERT_EQ(s->text_at(1, 1, 7), "Proceed");
  EXPECT_EQ(s->text_at(4, 25, 24), std::string(24, ' ')) << "the model-limit text stayed";
  EXPECT_EQ(s->text_at(3, 55, 19), "Growth Factor: B = ");
  EXPECT_EQ(shown_b(*s), c.first_b);
  // When the next step would pass 3.999 there is no second run to pause, so Enter is typed alone
  // and the program must be back at the prompt.
  if (c.second_b.empty()) {
    s->type(enter);
    ASSERT_EQ(s->idle(), outcome::idle);
    EXPECT_EQ(s->text_at(1, 1, 21), "Enter B value... ? .5") << "B passed 3.999";
  } else {
    next_run(*s);
    EXPECT_EQ(shown_b(*s), c.second_b);
  }
}

INSTANTIATE_TEST_SUITE_P(
    table, growthlab_answers,
    // B is stored and stepped in single precision and shown truncated: 0.5 + .001 is stored as
    // 0.50099999 and shows 0.500, 3.5 + .1 as 3.5999999 and shows 3.5.
    ::testing::Values(
        answer_case{"", false, "0.5  ", "0.6  "}, answer_case{"0", false, "0.5  ", "0.6  "},
        answer_case{"-1", false, "%-1.0", "-.9  "}, answer_case{"4", true, "0.5  ", "0.6  "},
        answer_case{"4.000", true, "0.500", "0.500"}, answer_case{"3.999", false, "3.999", ""},
        answer_case{"3.998", false, "3.997", "3.998"}, answer_case{"3.57", false, "3.56 ", "3.57 "},
        answer_case{".57", false, "0.56 ", "0.57 "}, answer_case{"3.1", false, "3.0  ", "3.1  "},
        answer_case{"3.5", false, "3.5  ", "3.5  "}, answer_case{"1.5", false, "1.5  ", "1.6  "},
        answer_case{"3.9", false, "3.9  ", ""}, answer_case{"3.569", false, "3.569", "3.569"},
        answer_case{"3.5691", false, "3.5  ", "3.6  "},
        answer_case{"3.5000000", false, "0.5  ", "0.6  "},  // 9 characters
        answer_case{"growth!", false, "0.5  ", "0.6  "},
        answer_case{"1.5 cats", false, "1.5  ", "1.6  "}));

TEST(growthlab_prompt, single_precision_steps_show_truncated) {
  auto s = at_prompt();
  first_run(*s, "3.50");
  EXPECT_EQ(shown_b(*s), "3.50 ");
  next_run(*s);
  EXPECT_EQ(shown_b(*s), "3.50 ") << "3.5 + .01 is stored as 3.5099999";
  next_run(*s);
  EXPECT_EQ(shown_b(*s), "3.51 ");

  // From 0.5 by .1 the run whose B is stored as 2.2999999 shows 2.2 a second time.
  s->type("s");
  ASSERT_EQ(s->idle(), outcome::idle);
  first_run(*s, "");
  std::vector<std::string> shown;
  // Entry 0 is B = .5, so entry 17 is 2.2 and entry 18 is the run meant as 2.3, whose stored value
  // truncates to 2.2.
  for (int run = 0; run < 19; ++run) {
    shown.push_back(shown_b(*s));
    next_run(*s);
  }
  EXPECT_EQ(shown[17], "2.2  ");
  EXPECT_EQ(shown[18], "2.2  ");
}

// At the prompt Q leads back to the title screen, unlike Q between two runs, which leads to the
// credits.
TEST(growthlab_prompt, q_returns_to_the_title_screen) {
  for (const std::string q : {"q", "Q"}) {
    auto s = at_prompt();
    s->type(q + enter);
    ASSERT_EQ(s->idle(), outcome::idle);
    EXPECT_EQ(s->mode(), 0);
    EXPECT_EQ(s->text_at(4, 32, 16), "Population Model");
    EXPECT_FALSE(s->ended());
  }
}

TEST(growthlab_prompt, an_answer_with_a_comma_is_asked_again) {
  auto s = at_prompt();
  s->type("3,5" + enter);
  ASSERT_EQ(s->idle(), outcome::idle);
  EXPECT_EQ(s->text_at(2, 1, 15), "Redo from start");
  first_run(*s, "3.5");
  EXPECT_EQ(shown_b(*s), "3.5  ");
}

TEST(growthlab_prompt, a_long_answer_is_refused_and_the_prompt_cleared) {
  auto s = at_prompt();
  first_run(*s, "1.2345678901");
  EXPECT_EQ(shown_b(*s), "0.5  ");
  // Nothing of the prompt is left among the labels of the options bar.
  EXPECT_EQ(s->text_at(1, 19, 2), "  ");
}

// Long and refused answers leave nothing on the plot screen once an answer is taken.
TEST(growthlab_prompt, a_long_answer_leaves_nothing_between_the_options) {
  auto s = at_prompt();
  std::string digits;
  for (int i = 0; i < 78; ++i) digits.push_back(static_cast<char>('0' + i % 10));
  first_run(*s, digits);  // nine digits taken, a bell for each of the rest: too long, so .5
  // 78 digits typed less the 9 taken leave 69 bells.
  EXPECT_EQ(s->bells(), 69u);
  EXPECT_EQ(shown_b(*s), "0.5  ");
  EXPECT_EQ(s->text_at(1, 1, 80),
            "Proceed Start-over  Analyze  Increment  Lines on/off  Title  Explain      Quit  ");
}

TEST(growthlab_prompt, a_refused_answer_leaves_the_frame_and_labels_as_they_were) {
  auto s = at_prompt();
  s->type("1,2" + enter);
  ASSERT_EQ(s->idle(), outcome::idle);
  EXPECT_EQ(s->text_at(2, 1, 15), "Redo from start");
  first_run(*s, "3.2");
  EXPECT_EQ(shown_b(*s), "3.2  ");
  // Text row 2 covers pixel rows 14 to 27, so the message "Redo from start" was written across the
  // frame's top line at row 15. The line has to be drawn again once an answer is taken.
  EXPECT_EQ(s->count_pixels(0, 15, 639, 15, 6), 640);               // the frame's top, whole again
  EXPECT_EQ(s->count_pixels(0, 14, 639, 27, 7), 0);                 // no grey text on row 2
  EXPECT_EQ(s->text_at(3, 1, 54), " 100%" + std::string(49, ' '));  // row 3: only its labels
}

// ------------------------------------------------------------------------------ the plot screen

TEST(growthlab_plot, frame_axes_and_labels) {
  auto s = at_prompt();
  first_run(*s, "2.9");
  EXPECT_EQ(s->pixel(0, 15), 6);
  EXPECT_EQ(s->pixel(639, 349), 6);
  EXPECT_EQ(s->count_pixels(0, 15, 639, 15, 6), 640);
  // The side runs from row 15 to 349 inclusive, 335 pixels.
  EXPECT_EQ(s->count_pixels(0, 15, 0, 349, 6), 335);
  // Dotted axes three pixels apart, outside the plot view.
  EXPECT_EQ(s->count_pixels(31, 46, 31, 316, 14), 91);
  // The dots stand at rows 46, 49 and so on to 316, which makes 270 / 3 + 1 = 91; row 47 is part
  // of a gap.
  EXPECT_EQ(s->pixel(31, 47), 0);
  // From 31 to 601 in steps of three: 570 / 3 + 1 = 191 dots.
  EXPECT_EQ(s->count_pixels(31, 316, 601, 316, 14), 191);
  EXPECT_EQ(s->text_at(3, 2, 4), "100%");
  EXPECT_EQ(s->text_at(23, 2, 2), "0%");
  EXPECT_EQ(s->text_at(24, 5, 60), "1                25           Generation #            75    ");
  EXPECT_EQ(s->text_at(24, 72, 7), "   100 ");
  EXPECT_EQ(s->text_at(1, 1, 78),
            "Proceed Start-over  Analyze  Increment  Lines on/off  Title  Explain      Quit");
  EXPECT_EQ(s->foreground(1, 9), 15);   // S
  EXPECT_EQ(s->foreground(1, 10), 7);   // t
  EXPECT_EQ(s->foreground(1, 75), 15);  // Q
  EXPECT_EQ(s->text_at(24, 65, 7), "<Enter>");
  next_run(*s);
  EXPECT_EQ(s->text_at(1, 1, 7), "Proceed");
  // Without a P behind it, Enter lets the runs go on. Ten milliseconds later the half-second wait
  // is still running, so the labels of the unpaused state can be read.
  s->type(enter);
  s->pass_ms(10);
  EXPECT_EQ(s->text_at(1, 1, 7), "Pause  ");
  EXPECT_EQ(s->text_at(24, 65, 7), "       ");
}

TEST(growthlab_plot, dots_lines_and_the_previous_dot_on_top) {
  auto s = at_prompt();
  first_run(*s, "2.9");
  const std::vector<float> values = reference_run(2.9f);
  float x = 4;
  for (int g = 1; g <= 100; ++g) {
    // Added up in single precision step by step, not multiplied out, so that rounding builds up in
    // the same way as in a running position. Generation 100 lands near 566. The offsets 34 and 43
    // below turn view coordinates into screen pixels.
    x = x + 5.62f;
    const auto y = static_cast<float>(280.0 - values[static_cast<std::size_t>(g - 1)] * 270.0);
    const int px = 34 + static_cast<int>(std::nearbyint(x)),
              py = 43 + static_cast<int>(std::nearbyint(y));
    // The connecting lines end on the dots, so finding colour 15 here also shows that no line in
    // colour 12 was left covering a dot.
    EXPECT_EQ(s->pixel(px, py), 15) << "generation " << g;
  }
  EXPECT_EQ(s->pixel(34 + 2, 43 + 130), 15) << "the starting dot";
  EXPECT_GT(s->count_pixels(34, 43, 600, 314, 12), 300);
  // Nothing of the run lies outside the plot view.
  EXPECT_EQ(s->count_pixels(0, 16, 33, 348, 12), 0);
  EXPECT_EQ(s->count_pixels(601, 16, 638, 348, 15), 0);
}

TEST(growthlab_plot, dots_below_the_view_are_clipped) {
  auto s = at_prompt();
  // The view's last row is 314 - 43 = 271, and a population p stands at 280 - 270p, so anything
  // under 9 / 270, about 3.3%, falls below it. Generation 2 is already there: .99975 is followed
  // by about .001.
  first_run(*s, "3.999");  // five generations fall below 3.3%
  EXPECT_EQ(s->count_pixels(1, 315, 638, 348, 12), 0);
  EXPECT_EQ(s->count_pixels(1, 315, 638, 348, 15), 0);
  EXPECT_GT(s->count_pixels(34, 314, 600, 314, 12), 0) << "lines run to the bottom edge";
  // Falling out of the view is not enough to count as extinct: at this B the population grows back
  // and the run continues.
  EXPECT_EQ(s->text_at(21, 1, 80).find("extinct"), std::string::npos);
}

TEST(growthlab_plot, extinct_marks_the_last_dot) {
  struct extinct_case {
    std::string typed;
    int column, generations;
  };
  // With B = .5 the population goes .125, .0547, .0259, and the third is the first under 3.3%.
  // With -1 the first generation is already negative, while B = 1 shrinks slowly and takes 27.
  for (const extinct_case& c :
       {extinct_case{"-1", 8, 1}, extinct_case{".5", 10, 3}, extinct_case{"1", 29, 27}}) {
    auto s = at_prompt();
    first_run(*s, c.typed);
    EXPECT_EQ(s->text_at(21, c.column, 7), "extinct") << c.typed;
    EXPECT_EQ(s->foreground(21, c.column), 7);
    // The run ended at the extinct generation: no dot further right.
    const int x_last = 34 + static_cast<int>(std::nearbyint(4 + 5.62 * c.generations));
    // Generation 3 lies at 4 + 16.86 = 20.86 in the view, screen pixel 55, so the search begins at
    // 56.
    EXPECT_EQ(s->count_pixels(x_last + 1, 43, 600, 314, 15), 0) << c.typed;
    EXPECT_EQ(s->count_pixels(x_last + 1, 43, 600, 314, 12), 0) << c.typed;
  }
}

TEST(growthlab_plot, lines_key_and_a_new_answer) {
  auto s = at_prompt();
  first_run(*s, "2");
  EXPECT_GT(s->count_pixels(34, 43, 600, 314, 12), 0);
  s->type(enter + "lp");  // L after the second run: the third shows dots only
  ASSERT_EQ(s->idle(), outcome::idle);
  EXPECT_EQ(s->count_pixels(34, 43, 600, 314, 12), 0);
  // Dots are single pixels 5.62 apart, so no two share a pixel and the count is exact.
  EXPECT_EQ(s->count_pixels(34, 43, 600, 314, 15), 101) << "100 generations and the start";
  next_run(*s);
  EXPECT_EQ(s->count_pixels(34, 43, 600, 314, 12), 0) << "lines stay off";
  s->type("s");  // the pause ends with S: a new B
  ASSERT_EQ(s->idle(), outcome::idle);
  EXPECT_EQ(s->text_at(1, 1, 21), "Enter B value... ? .5");
  EXPECT_GT(s->count_pixels(34, 43, 600, 314, 15), 0) << "the plot is left untouched";
  first_run(*s, "2");
  EXPECT_GT(s->count_pixels(34, 43, 600, 314, 12), 0) << "lines on again";
}

TEST(growthlab_plot, increment_key_cycles_the_step) {
  auto s = at_prompt();
  s->type("2" + enter + "ip");
  ASSERT_EQ(s->idle(), outcome::idle);
  EXPECT_EQ(shown_b(*s), "2.00 ") << "2 + .01 is stored just below 2.01";
  s->type(enter + "iip");  // .001, then .1 again
  ASSERT_EQ(s->idle(), outcome::idle);
  EXPECT_EQ(shown_b(*s), "2.1  ") << "2.01 + .01 + .001 + .1";
}

TEST(growthlab_plot, keys_typed_during_runs_wait_their_turn) {
  auto s = at_prompt();
  // The x is read after 1.5, the y after 1.6 and the P after 1.7.
  s->type("1.5" + enter + "xyp");  // two ignored keys, one per run, then the pause
  ASSERT_EQ(s->idle(), outcome::idle);
  EXPECT_EQ(shown_b(*s), "1.7  ");
}

TEST(growthlab_plot, the_half_second_wait_paces_the_runs) {
  auto s = at_prompt();
  s->type("1.5" + enter);
  // The checks fall 100, 480, 580 and 1100 ms after the answer, so the first change of B must come
  // between 480 and 580 ms and the second before 1100 ms.
  s->pass_ms(100);
  EXPECT_EQ(shown_b(*s), "1.5  ");
  s->pass_ms(380);
  EXPECT_EQ(shown_b(*s), "1.5  ");
  s->pass_ms(100);
  EXPECT_EQ(shown_b(*s), "1.6  ");
  s->pass_ms(520);
  EXPECT_EQ(shown_b(*s), "1.7  ");
}

TEST(growthlab_plot, the_half_second_wait_ends_at_midnight) {
  // Started 0.3 seconds before midnight, the first wait ends when the clock turns round.
  const std::int64_t day = 24LL * 3600 * 1000000;
  auto s = start(day - 300000);
  s->type(enter + "1.5" + enter + "p");
  ASSERT_EQ(s->idle(), outcome::idle);
  EXPECT_EQ(s->text_at(1, 1, 7), "Proceed");
  // A full wait would have ended 200 ms after midnight; stopping before 100 ms shows that it was
  // cut short. The session's time runs on past the day's length instead of returning to zero.
  EXPECT_LT(s->time_us(), day + 100000);
  next_run(*s);  // after midnight the waits are whole again
  EXPECT_EQ(shown_b(*s), "1.6  ");
  EXPECT_GT(s->time_us(), day + 500000);
}

TEST(growthlab_plot, pause_ended_with_a_key_acts_on_it) {
  auto s = at_prompt();
  first_run(*s, "1.5");
  s->type("a");
  ASSERT_EQ(s->idle(), outcome::idle);
  EXPECT_EQ(s->mode(), 0);
  EXPECT_EQ(s->text_at(1, 1, 12), "Analyzing...");
  // One Enter for each of the two analysis pages; the next run then starts, and the P pauses after
  // it.
  s->type(enter + enter);
  s->type("p");
  ASSERT_EQ(s->idle(), outcome::idle);
  EXPECT_EQ(s->mode(), 9);
  EXPECT_EQ(shown_b(*s), "1.6  ") << "the runs go on with the next B";

  s->type(escape);  // a pause ended with Esc ends the program
  ASSERT_EQ(s->idle(), outcome::idle);
  EXPECT_EQ(s->mode(), 0);
  EXPECT_EQ(s->text_at(22, 65, 7), "<Enter>");
}

TEST(growthlab_plot, title_quit_and_escape_between_runs) {
  {
    auto s = at_prompt();
    s->type("3" + enter + "t");
    ASSERT_EQ(s->idle(), outcome::idle);
    EXPECT_EQ(s->mode(), 0);
    EXPECT_EQ(s->text_at(4, 32, 16), "Population Model");
    s->type(enter);  // back to plotting from the title screen
    ASSERT_EQ(s->idle(), outcome::idle);
    EXPECT_EQ(s->text_at(1, 1, 21), "Enter B value... ? .5");
  }
  for (const std::string& key : {std::string("q"), std::string("Q"), escape}) {
    auto s = at_prompt();
    s->type("3" + enter + key);
    ASSERT_EQ(s->idle(), outcome::idle);
    EXPECT_EQ(s->mode(), 0);
    EXPECT_EQ(s->background(3, 3), 1) << "the credit screen";
    EXPECT_EQ(s->text_at(22, 65, 7), "<Enter>");
    s->type(" ");
    EXPECT_EQ(s->idle(), outcome::idle) << "space does not leave the credits";
    s->type(enter);
    // Idle means the program waits for a key, ended that it has finished. Enter is what ends it
    // here, and the menu must be the program started next.
    EXPECT_EQ(s->idle(), outcome::ended);
    EXPECT_EQ(s->started_program(), "menu.exe");
  }
}

// ------------------------------------------------------------------------------ the analysis

struct analysis_case {
  float b;
  std::string typed;
  int distinct;  // known by hand-checked runs; -1: only the reference decides
};

void PrintTo(const analysis_case& c, std::ostream* os) { *os << "B = " << c.typed; }

class growthlab_analysis : public ::testing::TestWithParam<analysis_case> {};

TEST_P(growthlab_analysis, lists_every_generation_and_the_distinct_values) {
  const analysis_case& c = GetParam();
  const std::vector<float> values = reference_run(c.b);
  const auto distinct = distinct_of(values);
  // Checks the reference against the known count first, so that a mistake in the reference is not
  // blamed on the program.
  if (c.distinct >= 0) {
    ASSERT_EQ(static_cast<int>(distinct.size()), c.distinct) << "the reference";
  }

  auto s = at_prompt();
  s->type(c.typed + enter + "a");
  ASSERT_EQ(s->idle(), outcome::idle);
  ASSERT_EQ(s->mode(), 0);
  EXPECT_EQ(s->text_at(1, 1, 12), "Analyzing...");
  EXPECT_EQ(s->text_at(2, 1, 4 + static_cast<int>(c.typed.size()) + 2), "B =  " + c.typed + " ");
  EXPECT_EQ(s->text_at(3, 1, 80), std::string(80, ' '));
  // The grid fills downwards, 20 rows to a column 16 wide: generation 20 is at row 23, column 1,
  // generation 21 at row 4, column 17, and generation 100 at row 23, column 65.
  for (int i = 1; i <= 100; ++i) {
    const int row = 4 + (i - 1) % 20, column = 1 + 16 * ((i - 1) / 20);
    char number[8];
    std::snprintf(number, sizeof number, "%3d= ", i);
    EXPECT_EQ(s->text_at(row, column, 14),
              number + decimals(values[static_cast<std::size_t>(i - 1)], 8))
        << "generation " << i;
  }
  EXPECT_EQ(s->text_at(25, 65, 7), "<Enter>");
  EXPECT_EQ(s->background(25, 65), 1);

  s->type(enter);
  ASSERT_EQ(s->idle(), outcome::idle);
  EXPECT_EQ(s->text_at(1, 1, 7 + static_cast<int>(c.typed.size()) + 2), "For B = " + c.typed + " ");
  EXPECT_EQ(s->foreground(1, 1), 15);
  char summary[64];
  std::snprintf(summary, sizeof summary, " 100 numbers in list,  %d different numbers",
                static_cast<int>(distinct.size()));
  EXPECT_EQ(s->text_at(2, 1, 80).substr(0, std::string(summary).size()), summary);
  if (distinct.size() == 100) {
    EXPECT_EQ(s->text_at(3, 1, 15), " No repetition.");
    EXPECT_EQ(s->foreground(3, 2), 15);
  } else {
    EXPECT_EQ(s->text_at(3, 1, 80), std::string(80, ' '));
  }
  for (std::size_t k = 1; k <= distinct.size(); ++k) {
    const int row = 4 + static_cast<int>(k - 1) % 20,
              column = 1 + 16 * static_cast<int>((k - 1) / 20);
    const auto [v, count] = distinct[k - 1];
    char times[16];
    // A count of 100 does not fit the two-digit field and is printed behind a % mark, so that
    // entry fills all 16 columns of its place.
    if (count < 100)
      std::snprintf(times, sizeof times, " %2dx's", count);
    else
      std::snprintf(times, sizeof times, " %%%dx's", count);
    EXPECT_EQ(s->text_at(row, column, 16).substr(0, 8 + std::string(times).size()),
              decimals(v, 7) + times)
        << "entry " << k;
    EXPECT_EQ(s->foreground(row, column), count > 1 ? 15 : 7) << "entry " << k;
  }
  s->type("s");  // ends the page like Enter and has no further effect
  s->pass_ms(10);
  EXPECT_EQ(s->mode(), 9);
  // From 3.9 the next step of .1 passes 3.999, and the prompt then appears rightly; that case is
  // left out.
  if (c.b < 3.8f) {
    EXPECT_NE(s->text_at(1, 1, 5), "Enter") << "no prompt for a new B";
  }
}

// With B = 2 each generation is .5 x .5 x 2 = .5, hence a single value. The count for 1.7 is left
// to the reference alone.
INSTANTIATE_TEST_SUITE_P(
    table, growthlab_analysis,
    ::testing::Values(analysis_case{2.0f, "2", 1}, analysis_case{3.2f, "3.2", 14},
                      analysis_case{3.5f, "3.5", 12}, analysis_case{2.5f, "2.5", 21},
                      analysis_case{3.57f, "3.57", 100}, analysis_case{3.7f, "3.7", 100},
                      analysis_case{3.9f, "3.9", 100},
                      // Here single-precision arithmetic alone would count 90, 59, 86 and 80.
                      analysis_case{3.74f, "3.74", 75}, analysis_case{2.8f, "2.8", 60},
                      analysis_case{3.4f, "3.4", 84}, analysis_case{3.55f, "3.55", 88},
                      analysis_case{3.627f, "3.627", 42}, analysis_case{1.7f, "1.7", -1}));

TEST(growthlab_analysis_pages, the_documented_values_for_3_2_2_5_and_2) {
  auto s = at_prompt();
  s->type("3.2" + enter + "a");
  ASSERT_EQ(s->idle(), outcome::idle);
  EXPECT_EQ(s->text_at(4, 1, 14), "  1= .80000000");
  s->type(enter);
  ASSERT_EQ(s->idle(), outcome::idle);
  EXPECT_EQ(s->text_at(2, 1, 43), " 100 numbers in list,  14 different numbers");
  // Rows 16 and 17 are entries 13 and 14. Twelve values that come once and two that come 44 times
  // make up the 100.
  EXPECT_EQ(s->text_at(16, 1, 14), ".7994555 44x's");
  EXPECT_EQ(s->text_at(17, 1, 14), ".5130445 44x's");
  EXPECT_EQ(s->foreground(15, 1), 7);
  EXPECT_EQ(s->foreground(16, 1), 15);

  // Enter leaves the second page and a run with the next B is drawn; the S is read after it and
  // brings the prompt for 2.5.
  s->type(enter + "s" + "2.5" + enter + "a");
  ASSERT_EQ(s->idle(), outcome::idle);
  s->type(enter);
  ASSERT_EQ(s->idle(), outcome::idle);
  // Neighbouring single-precision values that print alike are different values.
  EXPECT_EQ(s->text_at(3 + 20, 1, 14), ".6000000 41x's");
  // Entry 21 opens the second column, right after entry 20 at the foot of the first. 41 + 40 and
  // 19 single values make 100.
  EXPECT_EQ(s->text_at(4, 17, 14), ".6000000 40x's");

  s->type(enter + "s" + "2" + enter + "a" + enter);
  ASSERT_EQ(s->idle(), outcome::idle);
  EXPECT_EQ(s->text_at(4, 1, 16), ".5000000 %100x's");
}

// An extinct run stops storing at its last generation, yet the analysis reads all 100 places. What
// follows generation 3 is therefore whatever was there before: zeros at first, later the .5 of the
// run with B = 2.
TEST(growthlab_analysis_pages, an_extinct_run_keeps_the_previous_values) {
  auto s = at_prompt();
  s->type(".5" + enter + "a");  // the first run: extinct at generation 3, zeros after it
  ASSERT_EQ(s->idle(), outcome::idle);
  EXPECT_EQ(s->text_at(4 + 3, 1, 14), "  4= .00000000");
  s->type(enter);
  ASSERT_EQ(s->idle(), outcome::idle);
  EXPECT_EQ(s->text_at(2, 1, 42), " 100 numbers in list,  4 different numbers");
  EXPECT_EQ(s->text_at(7, 1, 14), ".0000000 97x's");

  s->type(enter + "s" + "2" + enter + "s" + ".5" + enter + "a");
  ASSERT_EQ(s->idle(), outcome::idle);
  EXPECT_EQ(s->text_at(4 + 3, 1, 14), "  4= .50000000") << "left by the run of B = 2";
  EXPECT_EQ(s->text_at(4 + 99 % 20, 65, 14), "100= .50000000");
}

// ------------------------------------------------------------------------------ title, explanation

TEST(growthlab_title, layout_and_keys) {
  auto s = start();
  ASSERT_EQ(s->idle(), outcome::idle);
  EXPECT_EQ(s->mode(), 0);
  EXPECT_EQ(s->background(1, 1), 7);
  EXPECT_EQ(s->background(2, 3), 1);
  EXPECT_EQ(s->background(23, 78), 1);
  EXPECT_EQ(s->background(2, 79), 7) << "the shadow starts one row down";
  // The shadow is the panel moved one row down and one column right: the panel's corner is at row
  // 23, column 78, the shadow's at row 24, column 79.
  EXPECT_EQ(s->background(3, 79), 0);
  EXPECT_EQ(s->background(24, 4), 0);
  EXPECT_EQ(s->background(3, 10), 3);
  EXPECT_EQ(s->background(5, 69), 3);
  EXPECT_EQ(s->text_at(4, 32, 16), "Population Model");
  EXPECT_EQ(s->foreground(4, 32), 15);
  EXPECT_EQ(s->text_at(15, 6, 10), "Options...");
  EXPECT_EQ(s->text_at(16, 6, 21), "P : Pause the display");
  EXPECT_EQ(s->text_at(22, 6, 53), "E : go to an information screen explaining the model.");
  // The first line of the description is indented to column 7, the others start at column 5.
  for (int row = 8; row <= 12; ++row) {
    EXPECT_NE(s->text_at(row, row == 8 ? 7 : 5, 1), " ") << "row " << row;
    EXPECT_EQ(s->text_at(row, 1, row == 8 ? 6 : 4).find_first_not_of(' '), std::string::npos);
    EXPECT_EQ(s->background(row, 78), 1) << "the description stays inside the panel";
    EXPECT_EQ(s->text_at(row, 75, 4), "    ");
  }
  EXPECT_EQ(s->text_at(24, 65, 7), "<Enter>");
  EXPECT_EQ(s->background(24, 65), 0);

  s->type("x");
  EXPECT_EQ(s->idle(), outcome::idle);
  for (const std::string key : {"a", "S", "p"}) {  // these only redraw the title screen
    s->type(key);
    EXPECT_EQ(s->idle(), outcome::idle);
    EXPECT_EQ(s->mode(), 0);
  }
  s->type(escape);
  ASSERT_EQ(s->idle(), outcome::idle);
  EXPECT_EQ(s->text_at(22, 65, 7), "<Enter>") << "the credit screen";
  EXPECT_EQ(s->background(3, 3), 1);
  s->type("q");
  EXPECT_EQ(s->idle(), outcome::ended);
  EXPECT_EQ(s->started_program(), "menu.exe");
}

TEST(growthlab_explanation, two_pages_then_the_runs_go_on) {
  auto s = at_prompt();
  s->type("1.5" + enter + "e");
  ASSERT_EQ(s->idle(), outcome::idle);
  ASSERT_EQ(s->mode(), 0);
  for (int page = 1; page <= 2; ++page) {
    EXPECT_EQ(s->text_at(1, 1, 1), "╔");
    EXPECT_EQ(s->text_at(25, 80, 1), "╝");
    for (int row = 2; row <= 24; ++row) {
      EXPECT_EQ(s->text_at(row, 1, 1), "║") << "page " << page << " row " << row;
      EXPECT_EQ(s->text_at(row, 80, 1), "║") << "page " << page << " row " << row;
    }
    const std::string number = std::to_string(page);
    EXPECT_EQ(s->text_at(24, 3, 8), "(" + number + " of 2)");
    EXPECT_EQ(s->foreground(24, 3), 9);
    EXPECT_EQ(s->text_at(25, 65, 7), "<Enter>");
    EXPECT_EQ(s->foreground(3, 16), 3);
    if (page == 1) {
      EXPECT_EQ(s->text_at(3, 16, 47), "Population Simulation  :  The Verhulst equation");
      EXPECT_EQ(s->text_at(5, 1, 4), "║   ");
      EXPECT_NE(s->text_at(5, 5, 1), " ");
      EXPECT_NE(s->text_at(12, 8, 1), " ");
      EXPECT_NE(s->text_at(16, 8, 1), " ");
    } else {
      EXPECT_EQ(s->text_at(3, 16, 48), "Bifurcation : The Period-Doubling Route to Chaos");
      const std::string row13 = s->text_at(13, 1, 80), row20 = s->text_at(20, 1, 80);
      const auto b = row13.find("bifurcation"), c = row20.find("chaos");
      ASSERT_NE(b, std::string::npos);
      ASSERT_NE(c, std::string::npos);
      // The text_at offsets count bytes; the frame's side is three bytes of UTF-8.
      const int bcol = static_cast<int>(b) - 1, ccol = static_cast<int>(c) - 1;
      // A byte offset counts from 0 and includes two surplus bytes for the frame's side, so offset
      // b is column b - 1. The word has 11 letters, which puts its last at bcol + 10.
      EXPECT_EQ(s->foreground(13, bcol), 3);
      EXPECT_EQ(s->foreground(13, bcol + 10), 3);
      EXPECT_EQ(s->foreground(13, bcol - 1), 7);
      EXPECT_EQ(s->foreground(13, bcol + 12), 7);
      EXPECT_EQ(s->foreground(20, ccol), 3);
      EXPECT_EQ(s->foreground(20, ccol + 5), 7);
    }
    // Esc, which ends the program from a pause, only turns the page here. On page 2 the A leaves
    // the explanation and the P waits for the next run.
    s->type(page == 1 ? escape : "ap");  // either only turns the page
    ASSERT_EQ(s->idle(), outcome::idle);
  }
  EXPECT_EQ(s->mode(), 9);
  EXPECT_EQ(s->text_at(1, 1, 7), "Proceed");
  EXPECT_EQ(s->text_at(3, 2, 4), "100%") << "the plot screen rebuilt";
  EXPECT_EQ(shown_b(*s), "1.6  ") << "the runs go on with the next B";
}

TEST(growthlab_numbers, huge_negative_b_stays_safe) {
  auto s = at_prompt();
  // Generation 1 is -3E38 x .25 = -7.5E37, which single precision can hold, but its plot row of
  // about 2E40 is beyond the range. The run must still end as extinct at once, at the same column
  // as for B = -1.
  first_run(*s, "-3E38");
  EXPECT_EQ(s->text_at(21, 8, 7), "extinct");
}

}  // namespace

TEST(growthlab_model, the_analysis_keeps_first_appearances_in_order_with_their_counts) {
  // The repeats are not neighbours, so a count that compared each value only with the one before
  // it would fail.
  const float generations[] = {0.5f, 0.25f, 0.5f, 0.25f, 0.1f, 0.5f};
  const growthlab::repetition r = growthlab::analyze_values(generations);
  EXPECT_EQ(r.values, (std::vector<float>{0.5f, 0.25f, 0.1f}));
  EXPECT_EQ(r.counts, (std::vector<int>{3, 2, 1}));
}

TEST(growthlab_model, b_of_3_2_settles_on_two_values_that_take_turns) {
  std::vector<float> generations;
  float population = 0.5f;
  for (int g = 1; g <= 100; ++g) {
    population = growthlab::next_population(population, 3.2f);
    generations.push_back(population);
  }
  const growthlab::repetition r = growthlab::analyze_values(generations);
  // The two most frequent values hold most generations, and the last two are those two.
  std::vector<int> counts = r.counts;
  // Sorting through reverse iterators puts the largest counts first.
  std::sort(counts.rbegin(), counts.rend());
  EXPECT_GT(counts[0] + counts[1], 60);
  EXPECT_NE(generations[98], generations[99]);
  // Generations 98 and 100 are equal while 99 differs, a cycle of two.
  EXPECT_EQ(generations[97], generations[99]);
  // The sum is compared because it does not depend on which of the two values comes last.
  EXPECT_NEAR(generations[99] + generations[98], 0.5130445f + 0.7994555f, 1e-6);
}
