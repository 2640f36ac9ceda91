#include "bifurcate/bifurcate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "platform/font.h"
#include "tests/session.h"

using testing_support::session;
using testing_support::session_options;
using outcome = platform::driver::outcome;

namespace {

const std::string enter = "\r";
const std::string esc = "\x1b";

bool shows_enter_cue(const session& s);

// The credit screen, waiting for Enter.
std::unique_ptr<session> start(session_options options = {}) {
  auto s = std::make_unique<session>("bifurcate", std::move(options));
  s->idle();
  return s;
}

// Lets the diagram being drawn run to its end: the "<Enter>" wait is the first wait for a key.
void finish_diagram(session& s) {
  ASSERT_EQ(s.idle(), outcome::idle);
  ASSERT_TRUE(shows_enter_cue(s));
}

// The credit screen left with Enter, and the full diagram drawn to its "<Enter>" wait.
std::unique_ptr<session> at_full_diagram() {
  auto s = start();
  s->type(enter);
  finish_diagram(*s);
  return s;
}

// The rows that a column shows, worked out here from the model: B added up column by column from
// the diagram's start, 256 values from 0.5, the 66th on drawn at 319 - round(300 p).
std::set<int> expected_rows(double b_start, double b_step, int column, bool accumulated = true) {
  double b = b_start;
  if (accumulated)
    for (int c = 20; c <= column; ++c) b += b_step;
  else
    b = b_start + b_step * (column - 19);
  std::set<int> rows;
  double p = 0.5;
  for (int i = 0; i < 256; ++i) {
    p = b * p * (1 - p);
    const long long y = 319 - std::llround(300 * p);
    if (i > 64 && y >= 0 && y <= 349 && column <= 639) rows.insert(static_cast<int>(y));
    if (p > 1000 || p < -1000) break;
  }
  return rows;
}

// The white pixels of a column between two rows.
std::set<int> lit_rows(const session& s, int column, int y1, int y2) {
  std::set<int> rows;
  for (int y = y1; y <= y2; ++y)
    if (s.pixel(column, y) == 15) rows.insert(y);
  return rows;
}

std::set<int> within(const std::set<int>& rows, int y1, int y2) {
  std::set<int> kept;
  for (int y : rows)
    if (y >= y1 && y <= y2) kept.insert(y);
  return kept;
}

// Whether a text stands at (x, y) in white in the 8 x 8 font: its glyph pixels white, the others
// not. Upwards: turned a quarter anticlockwise, the first character at the bottom of its box.
enum class direction { across, upwards };
bool shows_text(const session& s, int x, int y, std::string_view text,
                direction d = direction::across) {
  const int n = static_cast<int>(text.size());
  for (int i = 0; i < n; ++i) {
    const auto& glyph = platform::font_8x8[static_cast<unsigned char>(text[i])];
    for (int gy = 0; gy < 8; ++gy)
      for (int gx = 0; gx < 8; ++gx) {
        const bool set = (glyph[gy] & (0x80 >> gx)) != 0;
        const int px = d == direction::across ? x + 8 * i + gx : x + gy;
        const int py = d == direction::across ? y + gy : y + 8 * (n - 1 - i) + 7 - gx;
        if (set != (s.pixel(px, py) == 15)) return false;
      }
  }
  return true;
}

bool shows_enter_cue(const session& s) { return shows_text(s, 559, 339, "<Enter>"); }

}  // namespace

// ------------------------------------------------------------------------------ credit screen

TEST(bifurcate_credits, shows_the_title_and_waits_for_enter_before_graphics) {
  auto s = start();
  EXPECT_EQ(s->mode(), 0);
  EXPECT_EQ(s->text_at(5, 29, 23), "The BIFURCATION Diagram");
  EXPECT_EQ(s->foreground(5, 29), 15);
  EXPECT_EQ(s->background(5, 29), 1);
  EXPECT_EQ(s->background(3, 12), 1);
  EXPECT_EQ(s->background(1, 1), 7);
  EXPECT_NE(s->text_at(14, 15, 5), "     ");  // the detail lines start at column 15
  EXPECT_EQ(s->text_at(24, 70, 7), "<Enter>");

  s->type("ab" + esc);
  EXPECT_EQ(s->idle(), outcome::idle);
  EXPECT_FALSE(s->ended());
  EXPECT_EQ(s->mode(), 0);
  s->type(enter);
  EXPECT_EQ(s->idle(), outcome::idle);
  EXPECT_EQ(s->mode(), 9);
  EXPECT_TRUE(shows_enter_cue(*s));
}

TEST(bifurcate_credits, without_graphics_the_first_drawing_ends_the_program_with_code_1) {
  session_options no_graphics;
  no_graphics.graphics_available = false;
  auto s = start(no_graphics);
  s->type(enter);
  EXPECT_EQ(s->idle(), outcome::ended);
  EXPECT_EQ(s->exit_code(), 1);
  EXPECT_EQ(s->mode(), 0);
  bool told = false;
  for (int r = 1; r <= 25; ++r) told |= s->row(r).find("Graphics not initialised") == 0;
  EXPECT_TRUE(told);
}

// ------------------------------------------------------------------------------ the diagrams

TEST(bifurcate_diagram, full_diagram_columns_20_and_528) {
  auto s = at_full_diagram();
  // B = 0.956: the population dies away onto the bottom rows.
  // (Below row 9 stands "100%", rows 120 to 199 hold "Population", below row 319 the scale.)
  EXPECT_EQ(lit_rows(*s, 20, 200, 319), (std::set<int>{318, 319}));
  EXPECT_EQ(lit_rows(*s, 20, 9, 119), std::set<int>{});
  // From B = 4.004 on the population runs away within a few values: nothing is drawn.
  EXPECT_FALSE(lit_rows(*s, 527, 0, 319).empty());
  EXPECT_EQ(s->count_pixels(528, 21, 639, 319, 15), 0);
}

TEST(bifurcate_diagram, columns_match_the_model_with_b_added_up_column_by_column) {
  struct diagram_case {
    double b_start, b_step;
    int columns[6];
  };
  const diagram_case diagrams[] = {
      {0.95, .006, {23, 100, 361, 440, 500, 527}},
      {3.55, .0005, {25, 119, 219, 450, 519, 639}},
  };
  auto s = at_full_diagram();
  bool accumulation_shows = false;
  for (const diagram_case& d : diagrams) {
    for (int c : d.columns) {
      SCOPED_TRACE("B from " + std::to_string(d.b_start) + ", column " + std::to_string(c));
      const std::set<int> rows = expected_rows(d.b_start, d.b_step, c);
      EXPECT_FALSE(rows.empty());
      EXPECT_LE(rows.size(), 191u);
      EXPECT_EQ(lit_rows(*s, c, 21, 319), within(rows, 21, 319));  // below the title's box
      accumulation_shows |= rows != expected_rows(d.b_start, d.b_step, c, false);
    }
    s->type(enter);
    finish_diagram(*s);
  }
  // The chaotic columns tell the added-up B from one multiplied out.
  EXPECT_TRUE(accumulation_shows);
}

TEST(bifurcate_diagram, b_of_3_is_where_the_single_branch_splits_in_two) {
  auto s = at_full_diagram();
  // Column 350 (B = 2.936) settles on one value, column 370 (B = 3.056) on two far apart.
  EXPECT_EQ(lit_rows(*s, 350, 21, 319).size(), 1u);
  const std::set<int> two = lit_rows(*s, 370, 21, 319);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_GE(*two.rbegin() - *two.begin(), 40);
}

TEST(bifurcate_diagram, the_two_diagrams_alternate_without_end) {
  auto s = at_full_diagram();
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE("pass " + std::to_string(pass));
    // The full diagram: its scale, the empty columns beyond B = 4.
    EXPECT_TRUE(shows_text(*s, 9, 325, "0.0"));
    EXPECT_TRUE(shows_text(*s, 505, 325, "4.0"));
    EXPECT_EQ(s->count_pixels(528, 21, 639, 319, 15), 0);
    s->type(enter);
    finish_diagram(*s);
    // The zoomed one fills the screen up to column 639, and its scale replaces the full one.
    EXPECT_TRUE(shows_text(*s, 9, 325, "3.5"));
    EXPECT_TRUE(shows_text(*s, 609, 325, "3.9"));
    EXPECT_EQ(lit_rows(*s, 639, 21, 319), within(expected_rows(3.55, .0005, 639), 21, 319));
    s->type(enter);
    finish_diagram(*s);
  }
  EXPECT_FALSE(s->ended());
}

// ------------------------------------------------------------------------------ keys

TEST(bifurcate_keys, one_key_a_column_and_enter_ends_the_diagram_after_its_column) {
  auto s = start();
  // Column 20 takes "a", column 21 "b", column 22 the Enter; column 23 is never computed.
  s->type(enter + "ab" + enter);
  EXPECT_EQ(s->idle(), outcome::idle);
  EXPECT_EQ(s->keys_left(), 0u);
  for (int c : {20, 21, 22}) EXPECT_EQ(lit_rows(*s, c, 200, 319), (std::set<int>{318, 319})) << c;
  EXPECT_EQ(s->count_pixels(23, 21, 639, 319, 15), 0);
  EXPECT_TRUE(shows_enter_cue(*s));
  // The cue needs an Enter of its own; then the zoomed diagram starts on a cleared screen.
  s->type(enter);
  finish_diagram(*s);
  EXPECT_TRUE(shows_text(*s, 9, 325, "3.5"));
  EXPECT_EQ(s->pixel(20, 318), 0);
}

TEST(bifurcate_keys, esc_while_drawing_ends_at_once_with_code_0_and_the_picture_kept) {
  // In the full diagram, at its first column.
  auto s = start();
  s->type(enter + esc);
  EXPECT_EQ(s->idle(), outcome::ended);
  EXPECT_EQ(s->exit_code(), 0);
  EXPECT_EQ(s->mode(), 9);
  EXPECT_EQ(lit_rows(*s, 20, 200, 319), (std::set<int>{318, 319}));
  EXPECT_EQ(s->count_pixels(23, 21, 639, 319, 15), 0);  // right of "Population"
  EXPECT_FALSE(shows_enter_cue(*s));
  EXPECT_TRUE(s->started_program().empty());

  // In the zoomed diagram, after some of its columns.
  auto t = at_full_diagram();
  t->type(enter);
  t->pass_ms(100);  // 25 columns
  t->type(esc);
  EXPECT_EQ(t->idle(), outcome::ended);
  EXPECT_EQ(t->exit_code(), 0);
  EXPECT_TRUE(shows_text(*t, 9, 325, "3.5"));
  EXPECT_GT(t->count_pixels(25, 21, 30, 319, 15), 0);
  EXPECT_EQ(t->count_pixels(630, 21, 639, 319, 15), 0);
}

TEST(bifurcate_keys, a_diagram_takes_seconds_so_that_keys_can_be_pressed_while_it_grows) {
  auto s = start();
  s->type(enter);
  // After one second of program time the full diagram is drawn up to about column 270.
  EXPECT_EQ(s->pass_ms(1000), outcome::time_passed);
  EXPECT_GT(s->count_pixels(23, 21, 200, 319, 15), 0);
  EXPECT_EQ(s->count_pixels(300, 21, 639, 319, 15), 0);
  EXPECT_FALSE(shows_enter_cue(*s));
  s->type(esc);
  EXPECT_EQ(s->idle(), outcome::ended);
  EXPECT_EQ(s->exit_code(), 0);
  EXPECT_EQ(s->count_pixels(300, 21, 639, 319, 15), 0);
}

TEST(bifurcate_keys, esc_and_other_keys_at_the_enter_wait_are_ignored) {
  auto s = at_full_diagram();
  s->type(esc + "x ");
  EXPECT_EQ(s->idle(), outcome::idle);
  EXPECT_FALSE(s->ended());
  EXPECT_TRUE(shows_enter_cue(*s));
  EXPECT_TRUE(shows_text(*s, 9, 325, "0.0"));
  s->type(enter);
  finish_diagram(*s);
  EXPECT_TRUE(shows_text(*s, 9, 325, "3.5"));
}

// ------------------------------------------------------------------------------ the frame

TEST(bifurcate_frame, texts_box_and_dotted_axes) {
  auto s = at_full_diagram();
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "full" : "zoomed");
    EXPECT_TRUE(shows_text(*s, 240, 7, "Bifurcation Diagram"));
    // The zoomed diagram's first columns draw over "Population".
    if (pass == 0) {
      EXPECT_TRUE(shows_text(*s, 15, 120, "Population", direction::upwards));
    }
    EXPECT_TRUE(shows_text(*s, 1, 1, "100%"));
    EXPECT_TRUE(shows_text(*s, 0, 310, "0%"));
    EXPECT_TRUE(shows_text(*s, 200, 340, "Growth Factor \"B\" value"));
    EXPECT_TRUE(shows_enter_cue(*s));
    // The box round the title.
    EXPECT_EQ(s->count_pixels(230, 1, 400, 1, 15), 171);
    EXPECT_EQ(s->count_pixels(230, 20, 400, 20, 15), 171);
    EXPECT_EQ(s->count_pixels(230, 1, 230, 20, 15), 20);
    EXPECT_EQ(s->count_pixels(400, 1, 400, 20, 15), 20);
    // Yellow dots on every other pixel: the vertical axis from y = 17, the horizontal from x = 22
    // to the screen's edge; the picture above row 319 leaves the horizontal axis alone.
    EXPECT_EQ(s->count_pixels(22, 320, 639, 320, 14), 309);
    for (int x = 22; x <= 638; x += 2) EXPECT_EQ(s->pixel(x, 320), 14) << x;
    EXPECT_EQ(s->pixel(20, 320), 0);
    EXPECT_EQ(s->pixel(20, 15), 0);
    // Where the picture or "Population" covers a dot of the vertical axis, the dot is white.
    for (int y = 0; y <= 349; ++y) {
      const bool dot = y >= 17 && y <= 319 && y % 2 == 1;
      EXPECT_EQ(s->pixel(20, y) == 14 || (dot && s->pixel(20, y) == 15), dot) << y;
    }
    if (pass == 0) {
      EXPECT_EQ(s->count_pixels(20, 17, 20, 119, 14), 52);
    }

    // Each scale is a fixed text at row 325; its labels stand where their characters fall.
    struct label {
      int x;
      const char* text;
    };
    const label full[] = {{9, "0.0"}, {129, "1.0"}, {249, "2.0"}, {377, "3.0"}, {505, "4.0"}};
    const label zoomed[] = {{9, "3.5"}, {161, "3.6"}, {313, "3.7"}, {465, "3.8"}, {609, "3.9"}};
    int label_pixels = 0;
    for (const label& l : pass == 0 ? full : zoomed) {
      EXPECT_TRUE(shows_text(*s, l.x, 325, l.text)) << l.text;
      label_pixels += s->count_pixels(l.x, 325, l.x + 23, 332, 15);
    }
    EXPECT_EQ(s->count_pixels(0, 325, 639, 332, 15), label_pixels);  // nothing else on the row
    s->type(enter);
    finish_diagram(*s);
  }
}

// ------------------------------------------------------------------------------ the model

TEST(bifurcate_model, rows_take_halves_away_from_zero) {
  struct row_case {
    double population;
    std::int32_t row;
  };
  const row_case cases[] = {
      {1.0, 19},      {0.0, 319},         {0.5, 169},
      {0.375, 206},  // 112.5 -> 113
      {0.875, 56},    {-0.375, 432},      {-0.125, 357},
      {1.0 / 3, 219}, {1000.5, -299'831}, {-5e6, 1'500'000'319},
  };
  for (const row_case& c : cases)
    EXPECT_EQ(bifurcate::population_row(c.population), c.row) << c.population;
  // Far beyond anything a column computes, the row stays far off the screen.
  EXPECT_LT(bifurcate::population_row(1e300), 0);
  EXPECT_GT(bifurcate::population_row(-1e300), 349);
  EXPECT_GT(bifurcate::population_row(std::nan("")), 349);
}
