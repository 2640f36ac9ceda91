/*
 * Checks the Mandelbrot arithmetic by itself and then the whole program through its keyboard and
 * screen. The arithmetic tests hold the program's functions against worked values and against a
 * second iteration written here, which calls none of them. The program tests drive a session on a
 * virtual clock: a helper brings it to the title or the form, keys are typed, the session runs
 * until it waits again, and text, colours, pixels, bells and time are read back. Typed keys queue
 * up, so several answers can go in at once. Expected pictures come from reference_grid, coloured
 * by table_colour.
 */
#include "pixeltrack/pixeltrack.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "tests/session.h"

namespace {

using testing_support::session;
using outcome = platform::driver::outcome;

// Held as std::string rather than as literals, so that expressions such as "d" + enter join the
// keys into one string.
const std::string enter = "\r", escape = "\x1b";

// ------------------------------------------------------------------------------ a reference

// The count of a point as a student with a careful calculator works it out: at most 100
// iterations, each value kept to single precision (the sums formed in double), the squared
// modulus of every third iteration compared with that of two iterations before, and a stop as
// soon as it is more than 4.
int reference_count(float cr, float ci) {
  // Indexed by the iteration number from 1, hence 101 places with entry 0 unused.
  std::array<float, 101> modulus{};
  float x = 0, y = 0;
  for (int n = 1; n <= 100; ++n) {
    // Both new values are formed from the old x and y before either is replaced. Each expression
    // is rounded to single precision once, at its end; rounding in between could give another
    // count near the edge of the set.
    const float x2 = static_cast<float>(double(x) * x - double(y) * y + cr);
    const float y2 = static_cast<float>(2.0 * x * y + ci);
    modulus[static_cast<std::size_t>(n)] = static_cast<float>(double(x2) * x2 + double(y2) * y2);
    // For C = -1 the moduli run 1, 0, 1, so n = 3 finds modulus[3] equal to modulus[1]. The order
    // of this test and the next does not change a count: a modulus above 4 would have ended the
    // loop two iterations earlier, before it could repeat.
    if (n % 3 == 0 && modulus[static_cast<std::size_t>(n)] == modulus[std::size_t(n - 2)])
      return 100;
    // An escape at n = 100 returns the same 100 as a point inside the set, so the count alone
    // cannot tell the two apart.
    if (modulus[static_cast<std::size_t>(n)] > 4) return n;
    x = x2;
    y = y2;
  }
  return 100;
}

// The colours of the count table, by hand: 1-5 blue, 6-12 green, ... 85-99 white, 100 black.
int table_colour(int count) {
  // upper[c] is the last count that gets colour c; entry 0 is a filler that makes the index the
  // colour. Count 13 passes 5 and 12 and stops at 17, colour 3, and the formula agrees: 13 / 6 +
  // 0.5 = 2.67, nearest 3.
  const int upper[] = {0, 5, 12, 17, 24, 29, 36, 41, 48, 53, 60, 65, 72, 77, 84, 99};
  if (count == 0 || count == 100) return 0;
  for (int c = 1; c <= 15; ++c)
    if (count <= upper[c]) return c;
  // Reached for counts above 100. No picture colour is negative, so a comparison with -1 fails
  // instead of passing by chance.
  return -1;
}

// The reference counts of a grid, [row][column] from 1, row 1 at the bottom.
std::vector<std::vector<int>> reference_grid(float x_corner, float y_corner, float side, int n) {
  // The spacing is rounded to single precision first; each coordinate is then a fresh product in
  // double, rounded once, so no error adds up from column to column.
  const float spacing = side / static_cast<float>(n);
  // One place more than n each way allows indexing from 1. Row 0 and column 0 stay 0 and are not
  // compared with anything.
  std::vector<std::vector<int>> counts(static_cast<std::size_t>(n + 1),
                                       std::vector<int>(static_cast<std::size_t>(n + 1)));
  for (int r = 1; r <= n; ++r)
    for (int c = 1; c <= n; ++c)
      counts[std::size_t(r)][std::size_t(c)] =
          reference_count(static_cast<float>(c * double(spacing) + x_corner),
                          static_cast<float>(r * double(spacing) + y_corner));
  return counts;
}

// ------------------------------------------------------------------------------ sessions

// At the title screen.
std::unique_ptr<session> start() {
  auto s = std::make_unique<session>("pixeltrack");
  // The ASSERT_ macros need a function that returns void, so the helpers that return a session use
  // EXPECT_: a failure is recorded and the test goes on.
  EXPECT_EQ(s->idle(), outcome::idle);
  return s;
}

// At the x corner prompt.
std::unique_ptr<session> at_form() {
  auto s = start();
  s->type(enter);
  EXPECT_EQ(s->idle(), outcome::idle);
  return s;
}

// Types the four answers.
void answer(session& s, const std::string& x, const std::string& y, const std::string& side,
            const std::string& points) {
  // Joins the answers into one run of keys without waiting between prompts. The caller has to let
  // the session run afterwards, by idle() or by passing time.
  s.type(x + enter + y + enter + side + enter + points + enter);
}

bool at_choice(const session& s) {
  // The mode is part of the test because the same place on the screen belongs to the picture once
  // the program is in graphics mode.
  return s.mode() == 0 && s.text_at(6, 20, 26) == "Display:   Numbers or Dots";
}

// Far outside the set every point escapes at its first iteration: count 1, colour 1.
const char* const far_x = "10";
// With a positive spacing both parts of C are above 10, so the first squared modulus is above 10 x
// 10 + 10 x 10 = 200, far over the limit of 4.
const char* const far_y = "10";

// The screen pixels of the picture that are not black, outside the "<Enter>" cue's row.
int lit_pixels(const session& s) {
  // Pixel rows 0 to 321 are 322 rows, the height of 23 text rows of 14 pixels, so the area stops
  // just above text row 24, where the cue stands.
  const int area = 640 * 322;
  return area - s.count_pixels(0, 0, 639, 321, 0);
}

// Every pixel of an N by N picture at the offsets has its reference colour.
void expect_picture(const session& s, const std::vector<std::vector<int>>& counts, int n,
                    int x_offset, int y_offset) {
  int wrong = 0, black = 0;
  for (int r = 1; r <= n; ++r)
    for (int c = 1; c <= n; ++c) {
      const int want = table_colour(counts[std::size_t(r)][std::size_t(c)]);
      // Grid row 1 is at the bottom while pixel rows count downwards, so the row is turned over:
      // with n = 10 and a y offset of 170, row 1 lands on 180 and row 10 on 171. Columns start one
      // pixel right of the x offset.
      const int got = s.pixel(x_offset + c, y_offset + n - r + 1);
      if (want == 0) ++black;
      // Every mismatch is counted, but the first five alone are reported in detail, so that a
      // shifted picture does not flood the output.
      if (got != want && ++wrong <= 5)
        ADD_FAILURE() << "row " << r << " column " << c << ": colour " << got << ", want " << want;
    }
  EXPECT_EQ(wrong, 0);
  // Points whose own colour is 0 cannot be told from the background, so they are taken off the
  // expected number. Any surplus means that something was drawn outside the square.
  EXPECT_EQ(lit_pixels(s), n * n - black) << "pixels outside the picture";
}

// The rows of the text screen as the program last showed them before it went to the picture,
// looked at every `polls` keyboard polls (one poll is exact: the screen just before the picture).
std::vector<std::string> last_text_screen(session& s, int polls = 1) {
  std::vector<std::string> rows;
  // The screen is copied before each step, so when the mode changes the last copy is from text
  // mode. The limit on steps ends the loop if the picture never comes; a session already in
  // graphics mode gives an empty vector, which callers must check before indexing.
  for (int steps = 0; s.mode() == 0 && steps < 100000; ++steps) {
    rows.clear();
    for (int r = 1; r <= 25; ++r) rows.push_back(s.row(r));
    // With more than one poll a step the copy may miss what was shown in the last few polls, in
    // exchange for fewer copies in a long computation.
    s.pass_us(polls * platform::virtual_poll_cost_us);
  }
  return rows;
}

}  // namespace

// ------------------------------------------------------------------------------ the arithmetic

TEST(pixeltrack_point, edge_cases_of_the_iteration) {
  // Worked examples: C = 2 gives Z = 2 with modulus 4, which goes on, then Z = 6 with 36, so the
  // count is 2. C = 2i gives 4, then Z = -4 + 2i with 20, also 2. C = -2 gives Z = -2, 2, 2, and
  // the equal moduli of iterations 1 and 3 make it 100.
  struct point_case {
    float cr, ci;
    int count;
    const char* why;
  } cases[] = {
      {0, 0, 100, "Z stays 0: iterations 1 and 3 repeat"},
      {-1, 0, 100, "a cycle of -1 and 0: iterations 1 and 3 repeat"},
      {2, 0, 2, "a squared modulus of exactly 4 goes on"},
      {0, 2, 2, "4 again, on the imaginary axis"},
      {-2, 0, 100, "4, 4, 4: stays on the circle and repeats"},
      {0.25094071f, 0, 100, "escapes at the 100th iteration"},
      {10, 10, 1, "far outside"},
      {-1.3f, -0.8f, 3, "the first point of the default grid"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const pixeltrack::point_result p = pixeltrack::point_count(c.cr, c.ci);
    EXPECT_EQ(p.count, c.count);
    EXPECT_EQ(p.count, reference_count(c.cr, c.ci));
  }
  // Counted 100 but escaped: the last squared modulus tells.
  EXPECT_GT(pixeltrack::point_count(0.25094071f, 0).hyp2, 4);
  // Here the count of 100 comes from the repetition at 4, not from an escape, so the last modulus
  // must be 4 exactly.
  EXPECT_EQ(pixeltrack::point_count(-2, 0).hyp2, 4);
}

// Compares 40 x 40 points with reference_grid, count by count. The coordinates come from the
// program's grid_coordinate on one side and from the reference's own formula on the other, so a
// difference in either the coordinates or the iteration shows up.
TEST(pixeltrack_point, a_grid_matches_an_independent_iteration) {
  // Across the edge of the set, where counts of every size occur.
  const float x = -2.1f, y = -1.3f, side = 2.6f;
  const int n = 40;
  const auto want = reference_grid(x, y, side, n);
  const float spacing = side / n;
  int inside = 0, escaped = 0;
  for (int r = 1; r <= n; ++r)
    for (int c = 1; c <= n; ++c) {
      const auto p = pixeltrack::point_count(pixeltrack::grid_coordinate(c, spacing, x),
                                             pixeltrack::grid_coordinate(r, spacing, y));
      // A fatal check, so the test stops at the first differing point instead of listing up to
      // 1600.
      ASSERT_EQ(p.count, want[std::size_t(r)][std::size_t(c)]) << "row " << r << " column " << c;
      (p.count == 100 ? inside : escaped) += 1;
    }
  // Guards the test itself: a grid with nearly all its points on one side of the edge would leave
  // the other kind of count almost untested.
  EXPECT_GT(inside, 100);
  EXPECT_GT(escaped, 100);
}

// Point 1 is at 1 x 0.2 - 1.5 = -1.3 and point 10 at 10 x 0.2 - 1.5 = 0.5. The comparisons are
// exact, without a tolerance, since a coordinate that is off in its last bit can change a count.
TEST(pixeltrack_point, the_default_grid_starts_one_spacing_inside_the_corner) {
  const float spacing = pixeltrack::single(2.0 / 10);
  EXPECT_EQ(spacing, 0.2f);
  EXPECT_EQ(pixeltrack::grid_coordinate(1, spacing, -1.5f), -1.3f);
  EXPECT_EQ(pixeltrack::grid_coordinate(1, spacing, -1.0f), -0.8f);
  EXPECT_EQ(pixeltrack::grid_coordinate(10, spacing, -1.5f), 0.5f);
  EXPECT_EQ(pixeltrack::grid_coordinate(10, spacing, -1.0f), 1.0f);
}

// Sums and squares that still fit in double may not fit in single precision, and must then become
// infinity and count as an escape. For C = 1e38 - 1e38i the squares are about 1e76, fine in
// double, but the stored modulus is infinite, so the count is 1.
TEST(pixeltrack_point, values_beyond_single_precision_escape_at_once) {
  constexpr float big = std::numeric_limits<float>::max();
  constexpr float inf = std::numeric_limits<float>::infinity();
  EXPECT_EQ(pixeltrack::grid_coordinate(50, big, big), inf);
  EXPECT_EQ(pixeltrack::grid_coordinate(50, -big, -big), -inf);
  for (const float cr : {1e38f, -1e38f, big, inf, -inf}) {
    SCOPED_TRACE(cr);
    const auto p = pixeltrack::point_count(cr, -cr);
    EXPECT_EQ(p.count, 1);
    EXPECT_EQ(p.hyp2, inf);
  }
  // A comparison with NaN is false, so a plain test for more than 4 would let such a point go on.
  // The next value is the first single-precision number above 4.
  EXPECT_TRUE(pixeltrack::escaped(std::numeric_limits<float>::quiet_NaN()));
  EXPECT_TRUE(pixeltrack::escaped(4.0000005f));
  EXPECT_FALSE(pixeltrack::escaped(4));
}

TEST(pixeltrack_picture, colours_and_offsets_of_the_count_table) {
  // Runs through the whole range of counts, including 0 for a point never computed, so each
  // boundary between two colours is crossed.
  for (int count = 0; count <= 100; ++count)
    EXPECT_EQ(pixeltrack::count_colour(static_cast<std::int16_t>(count)), table_colour(count))
        << "count " << count;
  EXPECT_EQ(pixeltrack::picture_x_offset_for(50), 295);
  EXPECT_EQ(pixeltrack::picture_y_offset_for(50), 150);
  EXPECT_EQ(pixeltrack::picture_x_offset_for(10), 315);
  EXPECT_EQ(pixeltrack::picture_y_offset_for(10), 170);
  // Each offset is rounded by itself from its exact half: (350 - 1) / 2 = 174.5 goes down to 174,
  // while 174.5 + 145 = 319.5 goes up to 320. Adding 145 to an already rounded 174 would give 319.
  EXPECT_EQ(pixeltrack::picture_x_offset_for(1), 320) << "319.5 goes to the even 320";
  EXPECT_EQ(pixeltrack::picture_y_offset_for(1), 174) << "174.5 goes to the even 174";
}

// ------------------------------------------------------------------------------ title and form

TEST(pixeltrack_title, panels_on_grey_and_the_cue_on_the_shadow) {
  auto s = start();
  EXPECT_EQ(s->text_at(4, 26, 25), "Create The Mandelbrot Set");
  EXPECT_EQ(s->foreground(4, 26), 15);
  EXPECT_EQ(s->background(4, 26), 3);
  EXPECT_EQ(s->text_at(6, 16, 10), "Based on \"");
  EXPECT_EQ(s->background(1, 1), 7);
  EXPECT_EQ(s->background(25, 80), 7);
  EXPECT_EQ(s->background(2, 5), 1);
  EXPECT_EQ(s->background(23, 74), 1);
  EXPECT_EQ(s->background(2, 75), 7) << "the shadow starts a row down";
  EXPECT_EQ(s->background(3, 75), 0);
  EXPECT_EQ(s->background(7, 69), 3) << "the cyan panel covers rows 3 to 7";
  EXPECT_EQ(s->background(8, 69), 0);
  // The first purpose line is indented two columns further than the others. The blank before each
  // line and the blank in column 75 pin down where the text may stand.
  for (const int row : {11, 13, 15, 17, 19, 21}) {
    const int column = row == 11 ? 10 : 8;
    EXPECT_NE(s->text_at(row, column, 1), " ") << "purpose line at row " << row;
    EXPECT_EQ(s->text_at(row, column - 1, 1), " ");
    EXPECT_EQ(s->text_at(row, 75, 1), " ") << "within columns 8 to 74";
    EXPECT_EQ(s->foreground(row, column), 7);
    EXPECT_EQ(s->background(row, column), 1);
  }
  EXPECT_EQ(s->text_at(24, 65, 7), "<Enter>");
  EXPECT_EQ(s->foreground(24, 65), 7);
  EXPECT_EQ(s->background(24, 65), 0);
  s->type(" x");
  EXPECT_EQ(s->idle(), outcome::idle);
  EXPECT_EQ(s->text_at(4, 26, 25), "Create The Mandelbrot Set") << "only Enter or Esc leave";
  s->type(escape);
  EXPECT_EQ(s->idle(), outcome::idle);
  EXPECT_EQ(s->text_at(3, 21, 39), "Numeric Values of Mandelbrot set points");
}

TEST(pixeltrack_form, the_defaults_stand_over_the_answers) {
  auto s = at_form();
  EXPECT_EQ(s->background(1, 1), 1);
  EXPECT_EQ(s->background(2, 10), 3);
  EXPECT_EQ(s->foreground(3, 21), 15);
  EXPECT_EQ(s->text_at(8, 5, 64),
            "This program demonstrates the calculation of the Mandelbrot set.");
  EXPECT_EQ(s->text_at(14, 3, 73),
            "The suggested values yield the entire Mandelbrot set.  <Enter> = default.");
  EXPECT_EQ(s->text_at(15, 59, 21), " (99)  = Title screen");
  EXPECT_EQ(s->text_at(16, 59, 13), "(999)  = Quit");
  EXPECT_EQ(s->text_at(17, 6, 8), "( -1.5 )");
  EXPECT_EQ(s->text_at(18, 6, 13), "x Corner : ? ");
  EXPECT_EQ(s->text_at(20, 6, 8), std::string(8, ' ')) << "each hint comes with its field";
  EXPECT_EQ(s->cursor_row(), 18);
  EXPECT_EQ(s->cursor_column(), 19);

  // Three ways to get a default: an empty answer, a 0 and a text that is no number. So a typed 0
  // for the y corner becomes -1.0 here and does not stay 0.
  answer(*s, "", "0", "none", "");
  s->pass_ms(500);  // within the second's pause of the empty Points answer
  EXPECT_EQ(s->text_at(17, 6, 8), "( -1.5 )");
  EXPECT_EQ(s->text_at(18, 6, 18), "x Corner : ? -1.5 ");
  EXPECT_EQ(s->text_at(20, 6, 8), "( -1.0 )");
  EXPECT_EQ(s->text_at(21, 6, 18), "y Corner : ? -1.0 ");
  EXPECT_EQ(s->text_at(17, 33, 8), "(  2.0 )");
  EXPECT_EQ(s->text_at(18, 33, 27), "Side     : ? 2" + std::string(13, ' '))
      << "over the whole of the answer \"none\"";
  EXPECT_EQ(s->text_at(20, 33, 11), "( 10 - 50 )");
  EXPECT_EQ(s->text_at(21, 33, 20), "Points   : ? 10     ");
  EXPECT_EQ(s->foreground(21, 46), 7);
  EXPECT_EQ(s->background(21, 46), 1);
  EXPECT_FALSE(at_choice(*s));
  // Brings the time passed to 999 ms, just short of the one-second pause, so the choice must still
  // be missing; the idle() after it lets the rest run out.
  s->pass_ms(499);
  EXPECT_FALSE(at_choice(*s));
  EXPECT_EQ(s->idle(), outcome::idle);
  EXPECT_TRUE(at_choice(*s)) << "after one second";

  // The defaults make the grid of -1.3 - 0.8i to 0.5 + 1.0i: its first point's first line.
  s->type("n");
  EXPECT_EQ(s->idle(), outcome::idle);
  EXPECT_EQ(s->row(2).substr(0, 79),
            "row=  1   col=  1   loop=  1    xz=  0.000000   yz=  0.000000   hyp^2=  2.33000");
}

TEST(pixeltrack_form, answers_are_no_wider_than_what_covers_them) {
  auto s = at_form();
  // Sixteen letters against a field of 13: the last three are refused with a bell each. What was
  // accepted is no number, so the default replaces it and blanks must cover the remaining letters.
  s->type("abcdefghijklmnop" + enter);
  ASSERT_EQ(s->idle(), outcome::idle);
  EXPECT_EQ(s->bells(), 3u) << "one for each key past the 13th";
  EXPECT_EQ(s->text_at(18, 6, 27), "x Corner : ? -1.5" + std::string(10, ' '));
  s->type("-3.4028235E38" + enter + "2" + enter + "1234567890" + enter);
  ASSERT_EQ(s->idle(), outcome::idle);
  EXPECT_EQ(s->text_at(21, 19, 14), "-3.4028235E38 ") << "the longest float fits";
  // bells() counts from the start of the session, so the three of the x corner are still in the
  // sum. The ten keys for Points add three refused ones, and the seven accepted digits are above
  // 50, which rings once more.
  EXPECT_EQ(s->bells(), 3u + 3u + 1u) << "Points takes seven, then the bell of \"50  max\"";
  EXPECT_EQ(s->text_at(21, 33, 21), "Points   : ? 50  max ");
}

// One row of the table below. The far region makes every computed point blue, so lit is the number
// of points, N x N; the two coordinates are ignored when lit is 0.
struct points_case {
  std::string typed;
  bool capped;           // the bell, the yellow "50  max" and a wait for Enter
  bool paused;           // the second's pause of an answer that comes out 0
  int lit;               // pixels of the picture of the far region
  int first_x, first_y;  // where its bottom-left pixel (row 1, column 1) stands
};

// GoogleTest finds this function through the namespace of points_case, so the two must stay in the
// same one. Without it a failing case would be printed as raw bytes.
void PrintTo(const points_case& c, std::ostream* os) { *os << "Points \"" << c.typed << "\""; }

class pixeltrack_points : public ::testing::TestWithParam<points_case> {};

// Follows an answer from the Points prompt to the picture and checks the pause, the cap, the
// number of points and the place of the square.
TEST_P(pixeltrack_points, give_the_grid_size) {
  const points_case& c = GetParam();
  auto s = at_form();
  answer(*s, far_x, far_y, "2", c.typed);
  // Read after the keys are queued and before the session runs on, so the difference covers the
  // form and the pause of a zero answer.
  const std::int64_t t0 = s->time_us();
  ASSERT_EQ(s->idle(), outcome::idle);
  EXPECT_EQ(s->time_us() - t0 >= 1000000, c.paused);
  if (c.capped) {
    EXPECT_EQ(s->text_at(21, 46, 7), "50  max");
    EXPECT_EQ(s->foreground(21, 46), 14);
    EXPECT_EQ(s->background(21, 46), 1);
    EXPECT_EQ(s->bells(), 1u);
    EXPECT_EQ(s->text_at(24, 65, 7), "<Enter>");
    s->type(enter);
    ASSERT_EQ(s->idle(), outcome::idle);
  }
  // Asked again after the cap's Enter: one bell for a capped answer and none otherwise, negative
  // sizes included.
  EXPECT_EQ(s->bells(), c.capped ? 1u : 0u);
  ASSERT_TRUE(at_choice(*s));
  s->type("d" + enter);
  ASSERT_EQ(s->idle(), outcome::idle);
  ASSERT_EQ(s->mode(), 9);
  EXPECT_EQ(lit_pixels(*s), c.lit);
  EXPECT_EQ(s->count_pixels(0, 0, 639, 321, 1), c.lit) << "count 1 is blue";
  if (c.lit > 0) {
    EXPECT_EQ(s->pixel(c.first_x, c.first_y), 1);
    // Black to the left and black below prove that this blue pixel is the corner of the square and
    // not one inside it.
    EXPECT_EQ(s->pixel(c.first_x - 1, c.first_y), 0);
    EXPECT_EQ(s->pixel(c.first_x, c.first_y + 1), 0);
  }
}

// The cap is decided before rounding: 50.4 is above 50 and is capped, while 49.6 rounds to 50
// without a bell. 0.4 rounds to 0 and so takes the default of 10 after the pause. For 12 points
// the corner is at 169 + 146 = 315 across and 169 + 12 = 181 down. Negative sizes, even one below
// the 16-bit range, give an empty grid with no message.
INSTANTIATE_TEST_SUITE_P(table, pixeltrack_points,
                         // The first picture is centred: its bottom-left pixel stands at (350 - N)
                         // / 2 + 146 across and (350 - N) / 2 + N down.
                         ::testing::Values(points_case{"60", true, false, 2500, 296, 200},
                                           points_case{"50.4", true, false, 2500, 296, 200},
                                           points_case{"50", false, false, 2500, 296, 200},
                                           points_case{"49.6", false, false, 2500, 296, 200},
                                           points_case{"10", false, false, 100, 316, 180},
                                           points_case{"12.5", false, false, 144, 315,
                                                       181},  // halves to even: 12
                                           points_case{"0.4", false, true, 100, 316, 180},
                                           points_case{"points", false, true, 100, 316, 180},
                                           points_case{"4", false, false, 16, 319, 177},
                                           points_case{"-3", false, false, 0, 0, 0},
                                           points_case{"-40000", false, false, 0, 0, 0}));

TEST(pixeltrack_form, a_key_ends_the_pause_of_a_zero_answer_early) {
  auto s = at_form();
  answer(*s, "", "", "", "0");
  // The key is already waiting when the pause begins. It must end the pause without being used up,
  // because the choice then needs it.
  s->type("d");
  const std::int64_t t0 = s->time_us();
  ASSERT_EQ(s->idle(), outcome::idle);
  EXPECT_LT(s->time_us() - t0, 100000);
  EXPECT_EQ(s->text_at(8, 4, 14), "Each \".\" stand") << "the key went on to the choice";
}

TEST(pixeltrack_form, q_999_and_99) {
  // Q at any prompt quits as 999 does, in either case; so does 999 after earlier answers.
  const std::vector<std::string> quitting = {
      "q" + enter, "-1" + enter + "Q" + enter, "-1" + enter + "-1" + enter + "q" + enter,
      "-1" + enter + "-1" + enter + "2" + enter + "Q" + enter, "999" + enter};
  for (const std::string& typed : quitting) {
    SCOPED_TRACE(typed);
    auto s = at_form();
    s->type(typed);
    ASSERT_EQ(s->idle(), outcome::idle);
    EXPECT_EQ(s->background(1, 1), 1) << "the credit screen";
    EXPECT_EQ(s->background(10, 40), 7);
    EXPECT_EQ(s->text_at(22, 65, 7), "<Enter>");
    // Enter on the credit screen ends the run, and the menu is what the program leaves to be
    // started.
    s->type(enter);
    EXPECT_EQ(s->idle(), outcome::ended);
    EXPECT_EQ(s->started_program(), "menu.exe");
  }
  // 99 shows the title again, then the form.
  auto s = at_form();
  s->type("99" + enter);
  ASSERT_EQ(s->idle(), outcome::idle);
  EXPECT_EQ(s->text_at(4, 26, 25), "Create The Mandelbrot Set");
  s->type(enter);
  ASSERT_EQ(s->idle(), outcome::idle);
  EXPECT_EQ(s->text_at(18, 6, 13), "x Corner : ? ");
}

// ------------------------------------------------------------------------------ the dots display

TEST(pixeltrack_dots, rows_stars_and_dots_scroll_up) {
  auto s = at_form();
  answer(*s, far_x, far_y, "2", "10");
  ASSERT_EQ(s->idle(), outcome::idle);
  s->type("d");
  ASSERT_EQ(s->idle(), outcome::idle);
  EXPECT_EQ(s->text_at(6, 20, 26), "Display:   Numbers or Dots");
  EXPECT_EQ(s->foreground(6, 31), 15);
  EXPECT_EQ(s->foreground(6, 32), 7);
  EXPECT_EQ(s->foreground(6, 42), 15);
  EXPECT_EQ(s->text_at(8, 1, 8), "   Each ");
  EXPECT_EQ(s->foreground(8, 4), 3);
  EXPECT_NE(s->text_at(12, 4, 1), " ");
  EXPECT_EQ(s->text_at(24, 65, 7), "<Enter>");
  EXPECT_EQ(s->background(24, 65), 1);
  s->type(enter);
  const auto rows = last_text_screen(*s);
  // Must be fatal, since the rows are indexed directly below and the helper can return none.
  ASSERT_EQ(rows.size(), 25u);
  // Each point escapes at once: a star and one dot. 22 lines from row 14 scroll the window by 11.
  EXPECT_EQ(rows[2].substr(0, 14), "Calculating : ");
  EXPECT_EQ(rows[3], std::string(80, ' '));
  // The heading, a blank line and two lines for each of ten grid rows make the 22 lines. They fill
  // rows 14 to 35 and move up by 11 to rows 3 to 24, so label k is at index 4 + 2k, with its stars
  // and dots one below.
  for (int k = 0; k < 10; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(rows[std::size_t(4 + 2 * k)].substr(0, 10),
              "Row : " + std::to_string(10 - k) + (k == 0 ? "  " : "   "));
    EXPECT_EQ(rows[std::size_t(5 + 2 * k)].substr(0, 21), "*.*.*.*.*.*.*.*.*.*. ");
  }
  EXPECT_EQ(rows[24], std::string(80, ' ')) << "row 25 is not part of the window";
  EXPECT_EQ(s->idle(), outcome::idle);
  EXPECT_EQ(s->mode(), 9);
}

TEST(pixeltrack_dots, the_default_grid_announces_row_10_first_and_row_1_last) {
  auto s = at_form();
  answer(*s, "", "", "", "10");
  ASSERT_EQ(s->idle(), outcome::idle);
  s->type("d" + enter);
  // Long enough for the first label and the first dot but too short for scrolling, so the label is
  // still two rows below the heading's row 14.
  s->pass_us(100);
  EXPECT_EQ(s->text_at(16, 1, 9), "Row : 10 ");
  EXPECT_EQ(s->text_at(17, 1, 2), "*.");
  // The top row escapes within a few iterations a point: its label is still on the screen.
  const auto rows = last_text_screen(*s, 10);
  int last_label = -1;
  // Keeps the lowest label on the screen, which belongs to the last row computed because the lines
  // scroll upwards.
  for (std::size_t r = 0; r < rows.size(); ++r)
    if (rows[r].starts_with("Row :")) last_label = static_cast<int>(r);
  ASSERT_GE(last_label, 0);
  EXPECT_EQ(rows[std::size_t(last_label)].substr(0, 9), "Row : 1  ");
}

// ------------------------------------------------------------------------------ the numbers
// display

TEST(pixeltrack_numbers, header_trace_lines_and_verdict) {
  auto s = at_form();
  answer(*s, "", "", "", "10");
  ASSERT_EQ(s->idle(), outcome::idle);
  s->type("n");
  ASSERT_EQ(s->idle(), outcome::idle);
  // The header shows the corners as typed or defaulted, not the first point, which is one spacing
  // further in.
  EXPECT_EQ(s->row(1),
            "xc = -1.5     yc = -1     <space bar> = start/stop display,  <C> = continuous   ");
  EXPECT_EQ(s->foreground(1, 1), 15);
  EXPECT_EQ(s->foreground(1, 20), 15);
  EXPECT_EQ(s->foreground(1, 27), 3);
  EXPECT_EQ(s->background(1, 27), 1);
  // -1.3 - 0.8i escapes at its third iteration; each line shows Z before it and |Z|^2 after.
  EXPECT_EQ(s->row(2),
            "row=  1   col=  1   loop=  1    xz=  0.000000   yz=  0.000000   hyp^2=  "
            "2.33000 ");
  // Worked from C = -1.3 - 0.8i: 1.69 + 0.64 = 2.33 in the line before, then Z = -0.25 + 1.28i
  // with 0.0625 + 1.6384 = 1.7009. The next step gives 10.3444, above 4, so the third line is the
  // last.
  EXPECT_EQ(s->row(3).substr(0, 79),
            "row=  1   col=  1   loop=  2    xz= -1.300000   yz= -0.800000   hyp^2=  1.70090");
  EXPECT_EQ(s->row(4).substr(0, 79),
            "row=  1   col=  1   loop=  3    xz= -0.250000   yz=  1.280000   hyp^2= 10.34440");
  EXPECT_EQ(s->foreground(2, 1), 7);
  EXPECT_EQ(s->text_at(5, 1, 80), std::string(66, ' ') + "outside set   ");
  EXPECT_EQ(s->foreground(5, 67), 3);
  EXPECT_EQ(s->row(6), std::string(80, ' '));
  EXPECT_EQ(s->cursor_row(), 7) << "waiting for a key before the next point";

  // The next point comes after any key; the header stays while the lines scroll under it.
  for (int point = 2; point <= 8; ++point) {
    s->type("x");
    ASSERT_EQ(s->idle(), outcome::idle);
  }
  EXPECT_EQ(s->row(1).substr(0, 4), "xc =");
  // After scrolling, the cursor, the blank line and the verdict keep the spacing they had on rows
  // 7, 6 and 5.
  EXPECT_EQ(s->cursor_row(), 25);
  EXPECT_EQ(s->row(24), std::string(80, ' '));
  EXPECT_EQ(s->text_at(23, 67, 11), "outside set");
}

TEST(pixeltrack_numbers, the_repetition_test_stops_a_cycle_at_a_multiple_of_3) {
  // A one-point grid at C = -1: Z goes 0, -1, 0, -1 and |Z|^2 repeats at iteration 3.
  auto s = at_form();
  // The spacing is 1 / 1, so the single point is -2 + 1 = -1 and -1 + 1 = 0.
  answer(*s, "-2", "-1", "1", "1");
  ASSERT_EQ(s->idle(), outcome::idle);
  s->type("n");
  ASSERT_EQ(s->idle(), outcome::idle);
  EXPECT_EQ(s->text_at(2, 1, 79),
            "row=  1   col=  1   loop=  1    xz=  0.000000   yz=  0.000000   hyp^2=  1.00000");
  EXPECT_EQ(s->text_at(3, 21, 59), "loop=  2    xz= -1.000000   yz=  0.000000   hyp^2=  0.00000");
  EXPECT_EQ(s->text_at(4, 21, 59), "loop=  3    xz=  0.000000   yz=  0.000000   hyp^2=  1.00000");
  EXPECT_EQ(s->text_at(5, 67, 11), "inside set ");
}

TEST(pixeltrack_numbers, space_pauses_and_any_key_resumes) {
  auto s = at_form();
  answer(*s, "", "", "", "10");
  ASSERT_EQ(s->idle(), outcome::idle);
  s->type("n ");
  ASSERT_EQ(s->idle(), outcome::idle);
  EXPECT_EQ(s->text_at(2, 21, 8), "loop=  1");
  EXPECT_EQ(s->row(3), std::string(80, ' ')) << "paused after the first iteration";
  // The space that ends a pause is used up by it and does not start another, so the point runs on
  // to its verdict.
  s->type(" ");
  ASSERT_EQ(s->idle(), outcome::idle);
  EXPECT_EQ(s->text_at(5, 67, 11), "outside set");
  // Any key after a point, then space in the next point; another key resumes it.
  s->type("x ");
  ASSERT_EQ(s->idle(), outcome::idle);
  EXPECT_EQ(s->text_at(7, 1, 28), "row=  1   col=  2   loop=  1");
  EXPECT_EQ(s->row(8), std::string(80, ' '));
  s->type("z");
  ASSERT_EQ(s->idle(), outcome::idle);
  EXPECT_NE(s->row(8), std::string(80, ' '));
  EXPECT_EQ(s->mode(), 0);
}

TEST(pixeltrack_numbers, c_runs_to_the_end_without_stops) {
  // C in a point, in a pause, and as the key between two points; a space after it no longer
  // pauses.
  for (const std::string keys : {"c", "C ", " c", "x", "xc"}) {
    SCOPED_TRACE(keys);
    auto s = at_form();
    answer(*s, "", "", "", "4");
    ASSERT_EQ(s->idle(), outcome::idle);
    s->type("n");
    // For these two cases the string just selects c or C: the first point is left to finish, and
    // the key then answers the wait before the second.
    if (keys == "x" || keys == "xc") {
      ASSERT_EQ(s->idle(), outcome::idle);
      s->type(keys == "x" ? "c" : "C");
    } else {
      s->type(keys);
    }
    ASSERT_EQ(s->idle(), outcome::idle);
    ASSERT_EQ(s->mode(), 9) << "the picture came";
    // Comparing the whole picture shows that running without stops still stored all 16 counts. The
    // offsets are (350 - 4) / 2 + 145 = 318 and 173.
    expect_picture(*s, reference_grid(-1.5f, -1.0f, 2.0f, 4), 4, 318, 173);
  }
}

TEST(pixeltrack_numbers, esc_ends_the_display_and_keeps_what_was_stored) {
  struct esc_case {
    // A count is stored when its point is finished, so the moment of Esc decides what the picture
    // shows. Points without a stored count are 0 and are drawn black.
    std::string keys;  // after "n"
    bool wait_first;   // let the first point finish first
    int lit;
  } cases[] = {
      {escape, false, 0},        // in the first point: its count is not stored
      {" " + escape, false, 0},  // in a pause
      {escape, true, 1},         // between points: the first is stored
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lit);
    auto s = at_form();
    answer(*s, "", "", "", "10");
    ASSERT_EQ(s->idle(), outcome::idle);
    s->type("n");
    if (c.wait_first) {
      ASSERT_EQ(s->idle(), outcome::idle);
    }
    s->type(c.keys);
    ASSERT_EQ(s->idle(), outcome::idle);
    ASSERT_EQ(s->mode(), 9);
    EXPECT_EQ(lit_pixels(*s), c.lit);
    if (c.lit) {
      EXPECT_EQ(s->pixel(316, 180), 1) << "-1.3 - 0.8i, count 3";
    }
  }
}

TEST(pixeltrack_numbers, large_squared_moduli_print_in_the_overflow_form) {
  auto s = at_form();
  answer(*s, far_x, far_y, "2", "10");
  ASSERT_EQ(s->idle(), outcome::idle);
  s->type("n");
  ASSERT_EQ(s->idle(), outcome::idle);
  // 10.2 + 10.2i: |C|^2 = 208.08 needs more than the field's two places before the point.
  EXPECT_EQ(s->text_at(2, 62, 19), "   hyp^2= %208.0800");
  // The overflowing number makes the line two columns longer than the usual 80, so its last digit
  // and closing blank wrap to row 3 and push the verdict down to row 4.
  EXPECT_EQ(s->text_at(3, 1, 2), "0 ");
  EXPECT_EQ(s->text_at(4, 67, 11), "outside set");
}

// ------------------------------------------------------------------------------ the picture

TEST(pixeltrack_picture, a_second_picture_keeps_the_offsets_of_the_first) {
  auto s = at_form();
  answer(*s, "", "", "", "10");
  ASSERT_EQ(s->idle(), outcome::idle);
  s->type("d" + enter);
  ASSERT_EQ(s->idle(), outcome::idle);
  ASSERT_EQ(s->mode(), 9);
  expect_picture(*s, reference_grid(-1.5f, -1.0f, 2.0f, 10), 10, 315, 170);
  EXPECT_EQ(s->text_at(24, 65, 7), "<Enter>");

  s->type(enter);
  ASSERT_EQ(s->idle(), outcome::idle);
  EXPECT_EQ(s->mode(), 0);
  EXPECT_EQ(s->text_at(18, 6, 13), "x Corner : ? ");
  answer(*s, "-2", "-1.25", "2.5", "20");
  s->type("d" + enter);
  ASSERT_EQ(s->idle(), outcome::idle);
  ASSERT_EQ(s->mode(), 9);
  // A first picture of 20 points would have been placed at (350 - 20) / 2 + 145 = 310 and 165;
  // finding it at 315 and 170 proves that the earlier offsets were kept.
  expect_picture(*s, reference_grid(-2.0f, -1.25f, 2.5f, 20), 20, 315, 170);
}

TEST(pixeltrack_picture, esc_at_the_choice_draws_the_counts_already_stored) {
  auto s = at_form();
  answer(*s, far_x, far_y, "2", "10");
  // Esc skips the computation but not the picture, so the program still changes to graphics mode.
  s->type(escape);
  ASSERT_EQ(s->idle(), outcome::idle);
  ASSERT_EQ(s->mode(), 9);
  EXPECT_EQ(lit_pixels(*s), 0) << "nothing computed yet";

  // A computed grid, then Esc at the choice and Esc again in the drawing: its bottom row only.
  s->type(enter);
  answer(*s, far_x, far_y, "2", "10");
  s->type("d" + enter);
  ASSERT_EQ(s->idle(), outcome::idle);
  EXPECT_EQ(s->count_pixels(316, 171, 325, 180, 1), 100);
  s->type(enter);
  answer(*s, far_x, far_y, "2", "10");
  s->type(escape + escape);
  ASSERT_EQ(s->idle(), outcome::idle);
  ASSERT_EQ(s->mode(), 9);
  EXPECT_EQ(lit_pixels(*s), 10);
  EXPECT_EQ(s->count_pixels(316, 180, 325, 180, 1), 10);
}

TEST(pixeltrack_picture, an_empty_grid_fixes_no_offsets) {
  auto s = at_form();
  // Had this size fixed the offsets, they would be (350 + 400) / 2 + 145 = 520 and 375, and the
  // picture of 50 points that follows would not stand in the centre.
  answer(*s, far_x, far_y, "2", "-400");
  s->type("d" + enter);
  ASSERT_EQ(s->idle(), outcome::idle);
  EXPECT_EQ(lit_pixels(*s), 0);
  s->type(enter);
  answer(*s, far_x, far_y, "2", "50");
  s->type("d" + enter);
  ASSERT_EQ(s->idle(), outcome::idle);
  EXPECT_EQ(s->count_pixels(296, 151, 345, 200, 1), 2500) << "centred, as a first picture";
}

TEST(pixeltrack_picture, corners_and_sides_beyond_single_precision) {
  // The cases cover a positive and a negative side, corners whose sum with the side passes the
  // largest single-precision number, about 3.4E38, and answers that are already beyond it when
  // typed.
  const std::array<std::array<const char*, 3>, 4> cases = {{{"1E38", "-1E38", "1E38"},
                                                            {"-1E38", "1E38", "-1E38"},
                                                            {"3E38", "3E38", "3E38"},
                                                            {"1E39", "-1E39", "1E39"}}};
  for (const auto& [x, y, side] : cases) {
    SCOPED_TRACE(std::string(x) + " " + y + " " + side);
    auto s = at_form();
    answer(*s, x, y, side, "10");
    ASSERT_EQ(s->idle(), outcome::idle);
    s->type("n");
    ASSERT_EQ(s->idle(), outcome::idle);
    EXPECT_EQ(s->text_at(2, 62, 18), "   hyp^2=      Inf");
    // Infinity fits the number's field, so nothing wraps and the verdict comes directly under the
    // single trace line.
    EXPECT_EQ(s->text_at(3, 67, 11), "outside set");
    s->type("c");
    ASSERT_EQ(s->idle(), outcome::idle);
    ASSERT_EQ(s->mode(), 9);
    EXPECT_EQ(s->count_pixels(316, 171, 325, 180, 1), 100) << "every point escaped at once";
  }
}
