/*
 * Tests the curve's model directly and the program through a simulated session. The model tests
 * compare curve_cells, figures_of, screen_points and segment_pause_us with values worked out here
 * or written down as numbers. The screen tests type keys into a session, let it run with idle()
 * until the program waits for input or with pass_ms() for a measured time, and then read back
 * text, colours and pixels. Small helpers bring a session to a known screen first, so each test
 * starts from its own fresh run.
 */
#include "hilbert/hilbert.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "tests/session.h"

using testing_support::session;
using outcome = platform::driver::outcome;

namespace {

// Strings rather than characters, so that they can be joined to letters and to each other and
// typed in one go.
const std::string enter = "\r", escape = "\x1b";

// Yellow, light green, light cyan, light red, light magenta, light blue, white: orders 1 to 7.
constexpr int order_colour[] = {0, 14, 10, 11, 12, 13, 9, 15};
// The four copies in their colours: lower left, upper left, upper right, lower right.
constexpr int quarter_colour[] = {12, 10, 11, 14};

// Returns once the program has settled on the title screen. The check is an EXPECT because a gtest
// ASSERT returns without a value and won't compile in a function that has to return one.
std::unique_ptr<session> start() {
  auto s = std::make_unique<session>("hilbert");
  EXPECT_EQ(s->idle(), outcome::idle);
  return s;
}

// On the drawing screen with the first order drawn.
std::unique_ptr<session> drawing() {
  // Enter on the title starts order 1, and idle() runs on through its pauses until the cue waits
  // for a key.
  auto s = start();
  s->type(enter);
  EXPECT_EQ(s->idle(), outcome::idle);
  return s;
}

// Each Enter draws the next order to its end.
void next_orders(session& s, int count) {
  // A failed ASSERT leaves this helper but not the test that called it, which goes on with its own
  // checks.
  for (int i = 0; i < count; ++i) {
    s.type(enter);
    ASSERT_EQ(s.idle(), outcome::idle);
  }
}

// Mode 0 is the text screen and 9 the drawing screen. The mode is checked as well as the heading's
// 17 characters.
bool at_title(const session& s) {
  return s.mode() == 0 && s.text_at(4, 32, 17) == "The HILBERT Curve";
}

// Twelve characters hold "Order 1 of 7"; the width is fixed because orders have one digit.
std::string shown_order(const session& s) { return s.text_at(2, 1, 12); }
// Fourteen characters: five for the count, " of " and five for the total, blanks included.
std::string shown_count(const session& s) { return s.text_at(2, 66, 14); }
bool cue_shown(const session& s) { return s.text_at(22, 72, 7) == "<Enter>"; }

// The pixels of the inside of the square that have the colour.
int inside(const session& s, int colour) {
  using hilbert::square_bottom, hilbert::square_left, hilbert::square_right, hilbert::square_top;
  // One pixel in from each edge, so that the light grey outline is not counted.
  return s.count_pixels(square_left + 1, square_top + 1, square_right - 1, square_bottom - 1,
                        colour);
}

// A point half way along the segment that ends at point `to` of the order.
hilbert::pixel middle_of_segment(int order, std::size_t to) {
  // The end points of a segment are shared with its neighbours, so just the middle tells whether
  // this segment has been drawn and in which colour.
  const auto p = hilbert::screen_points(order);
  return {(p[to - 1].x + p[to].x) / 2, (p[to - 1].y + p[to].y) / 2};
}

int colour_at(const session& s, hilbert::pixel p) { return s.pixel(p.x, p.y); }

// The credit screen is up; Space does not leave it, Enter starts the menu.
void leaves_through_the_credits(session& s) {
  // Lets the program reach the credits first, so callers can use this right after typing the key
  // that quits.
  ASSERT_EQ(s.idle(), outcome::idle);
  EXPECT_EQ(s.mode(), 0);
  EXPECT_EQ(s.background(3, 3), 1) << "the credit screen is blue";
  EXPECT_EQ(s.text_at(13, 40, 8), "chaoslab");
  EXPECT_EQ(s.text_at(22, 65, 7), "<Enter>");
  s.type(" ");
  EXPECT_EQ(s.idle(), outcome::idle) << "Space does not leave the credits";
  // Enter ends the session, so nothing more can be typed into it afterwards.
  s.type(enter);
  EXPECT_EQ(s.idle(), outcome::ended);
  EXPECT_EQ(s.started_program(), "menu.exe");
}

}  // namespace

// ------------------------------------------------------------------------------ the model

TEST(hilbert_model, orders_one_and_two_visit_their_known_cells) {
  using hilbert::cell;
  // Order 0 is the seed from which the higher orders are built.
  EXPECT_EQ(hilbert::curve_cells(0), (std::vector<cell>{{0, 0}}));
  // Up, across, down: the shape of every order.
  EXPECT_EQ(hilbert::curve_cells(1), (std::vector<cell>{{0, 0}, {0, 1}, {1, 1}, {1, 0}}));
  // The first four cells are order 1 with x and y exchanged. The steps (0,1) to (0,2), (1,2) to
  // (2,2) and (3,2) to (3,1) are the three that join the copies.
  EXPECT_EQ(hilbert::curve_cells(2), (std::vector<cell>{{0, 0},
                                                        {1, 0},
                                                        {1, 1},
                                                        {0, 1},
                                                        {0, 2},
                                                        {0, 3},
                                                        {1, 3},
                                                        {1, 2},
                                                        {2, 2},
                                                        {2, 3},
                                                        {3, 3},
                                                        {3, 2},
                                                        {3, 1},
                                                        {2, 1},
                                                        {2, 0},
                                                        {3, 0}}));
}

// Checked here on a grid of our own: inside, never twice, one cell to the next.
TEST(hilbert_model, every_order_visits_each_cell_once_moving_one_cell_at_a_time) {
  // The right number of cells, none outside and none twice together mean that no cell is left out,
  // so that needs no check of its own.
  for (int order = 1; order <= hilbert::max_order; ++order) {
    SCOPED_TRACE("order " + std::to_string(order));
    const int side = 1 << order;
    const auto cells = hilbert::curve_cells(order);
    ASSERT_EQ(cells.size(), static_cast<std::size_t>(side) * static_cast<std::size_t>(side));
    std::vector<bool> seen(cells.size(), false);
    for (std::size_t i = 0; i < cells.size(); ++i) {
      const auto [x, y] = cells[i];
      // Has to come before the lookup in seen, which an outside cell could index out of range.
      ASSERT_TRUE(x >= 0 && x < side && y >= 0 && y < side) << "cell " << i << " is outside";
      // Numbers the cells row by row. In a grid of side 4, cell (1,2) becomes 2 * 4 + 1 = 9.
      const auto at = static_cast<std::size_t>(y * side + x);
      ASSERT_FALSE(seen[at]) << "cell (" << x << ", " << y << ") is visited twice";
      seen[at] = true;
      if (i > 0) {
        // The sum of both distances is 1 for a neighbour in the same row or column, 2 for a
        // diagonal step and 0 for standing still.
        const int step = std::abs(x - cells[i - 1].x) + std::abs(y - cells[i - 1].y);
        ASSERT_EQ(step, 1) << "step " << i << " is not one cell long";
      }
    }
    // The corners matter for the building rule: the copies join up because the path enters and
    // leaves at the two lower ones.
    EXPECT_EQ(cells.front(), (hilbert::cell{0, 0})) << "starts in the lower left corner";
    EXPECT_EQ(cells.back(), (hilbert::cell{side - 1, 0})) << "ends in the lower right corner";
  }
}

// Compares three views of the same thing: where the cell lies, what quarter_of says, and the index
// divided by the length of one copy.
TEST(hilbert_model, the_four_copies_fill_the_four_quarters_in_turn) {
  for (int order = 1; order <= hilbert::max_order; ++order) {
    SCOPED_TRACE("order " + std::to_string(order));
    const int half = 1 << (order - 1);
    const auto cells = hilbert::curve_cells(order);
    for (std::size_t i = 0; i < cells.size(); ++i) {
      const bool right = cells[i].x >= half, upper = cells[i].y >= half;
      // The numbers follow the path, not the rows: 0 lower left, 1 upper left, 2 upper right, 3
      // lower right.
      const int quarter = !right ? (upper ? 1 : 0) : (upper ? 2 : 3);
      ASSERT_EQ(hilbert::quarter_of(i, order), quarter) << "point " << i;
      ASSERT_EQ(quarter, static_cast<int>(i / (cells.size() / 4))) << "point " << i;
    }
  }
}

TEST(hilbert_model, status_numbers_of_every_order) {
  struct row {
    int order;
    long long segments;
    int side;
    double length;
  };
  // Each row is (4^n - 1) / 2^n written out. Order 4 has 256 - 1 = 255 segments of 1/16, which is
  // 15.9375.
  const row rows[] = {{1, 3, 2, 1.5},
                      {2, 15, 4, 3.75},
                      {3, 63, 8, 7.875},
                      {4, 255, 16, 15.9375},
                      {5, 1023, 32, 31.96875},
                      {6, 4095, 64, 63.984375},
                      {7, 16383, 128, 127.9921875}};
  // Zero marks that there is no order before yet, so the comparison is skipped for order 1.
  double before = 0;
  for (const row& r : rows) {
    SCOPED_TRACE("order " + std::to_string(r.order));
    const hilbert::figures f = hilbert::figures_of(r.order);
    EXPECT_EQ(f.segments, r.segments);
    EXPECT_EQ(f.cells, r.segments + 1);
    EXPECT_EQ(f.side, r.side);
    // Exact comparison is sound here, as these fractions have powers of two below the line and fit
    // a double without rounding.
    EXPECT_EQ(f.segment_length, 1.0 / r.side);
    EXPECT_EQ(f.length, r.length);
    // It doubles, near enough, with every order.
    if (before > 0) {
      // The length is twice the one before plus 3 / 2^n. Order 2 has 2 * 1.5 + 0.75 = 3.75, which
      // is 2.5 times order 1 and the largest ratio, hence the bound below.
      EXPECT_GT(f.length, 2 * before);
      EXPECT_LE(f.length, 2.5 * before);
    }
    before = f.length;
  }
  EXPECT_EQ(hilbert::status_line(1),
            "Order 1:  3 segments, each 1/2 of the side, length 1.5 sides");
  EXPECT_EQ(hilbert::status_line(3),
            "Order 3:  63 segments, each 1/8 of the side, length 7.875 sides");
  EXPECT_EQ(hilbert::status_line(7),
            "Order 7:  16383 segments, each 1/128 of the side, length 127.9921875 sides");
  EXPECT_EQ(hilbert::grid_line(1),
            "All 4 cells of the 2 x 2 grid, once each; order 0 is a single point");
  EXPECT_EQ(hilbert::grid_line(7),
            "All 16384 cells of the 128 x 128 grid, once each; order 6: 63.984375 sides");
  EXPECT_EQ(hilbert::copies_line(1),
            "Four copies of order 0 (single points), joined by 3 white segments");
  EXPECT_EQ(hilbert::copies_line(5),
            "Four copies of order 4 (the lower two turned), joined by 3 white segments");
  for (int order = 1; order <= hilbert::max_order; ++order) {
    // The drawing screen pads these lines to 79 columns. A longer one would keep its full length
    // and run past the space meant for it.
    EXPECT_LE(hilbert::status_line(order).size(), 79u);
    EXPECT_LE(hilbert::grid_line(order).size(), 79u);
    EXPECT_LE(hilbert::copies_line(order).size(), 79u);
  }
}

TEST(hilbert_model, the_square_looks_square_and_holds_every_segment_apart) {
  using hilbert::pixel, hilbert::screen_points;
  using hilbert::square_bottom, hilbert::square_left, hilbert::square_right, hilbert::square_top;
  // 384 pixels across at 4/640 each and 280 down at 3/350 each are both 2.4 on the glass.
  EXPECT_DOUBLE_EQ((square_right - square_left) * platform::machine::pixel_aspect,
                   square_bottom - square_top);
  // Cells of order 1 are 192 pixels wide and 140 high, so the centres lie 96 and 70 in from the
  // edges: 128 + 96 = 224 and 307 - 70 = 237.
  EXPECT_EQ(screen_points(1), (std::vector<pixel>{{224, 237}, {224, 97}, {416, 97}, {416, 237}}));
  for (int order = 1; order <= hilbert::max_order; ++order) {
    SCOPED_TRACE("order " + std::to_string(order));
    const auto points = screen_points(order);
    for (std::size_t i = 0; i < points.size(); ++i) {
      const pixel p = points[i];
      // The comparisons are strict, so a point on the outline itself fails too.
      ASSERT_TRUE(p.x > square_left && p.x < square_right && p.y > square_top &&
                  p.y < square_bottom)
          << "point " << i << " is not inside the square";
      if (i == 0) continue;
      // Along exactly one axis, and at least two pixels, so neighbouring lines stay apart.
      const int dx = std::abs(p.x - points[i - 1].x), dy = std::abs(p.y - points[i - 1].y);
      // The two tests differ when exactly one distance is zero, which rules out both slanting
      // segments and repeated points.
      ASSERT_TRUE((dx == 0) != (dy == 0)) << "segment " << i;
      // Order 7 is the tight case: its rows are 280 / 128 = 2.1875 pixels apart before rounding,
      // its columns 3.
      ASSERT_GE(dx + dy, 2) << "segment " << i;
    }
  }
}

TEST(hilbert_model, pauses_give_an_order_n_plus_one_seconds_at_speed_five) {
  for (int order = 1; order <= hilbert::max_order; ++order) {
    SCOPED_TRACE("order " + std::to_string(order));
    const auto segments = hilbert::figures_of(order).segments;
    // The pause is rounded to whole microseconds, so the sum may miss the round figure by up to
    // half a microsecond a segment; the tolerance below allows a full one.
    const double total = static_cast<double>(hilbert::segment_pause_us(order, 5) * segments);
    EXPECT_NEAR(total, (order + 1) * 1e6, static_cast<double>(segments));
    // Each step of speed halves the pause; speed 9 has none; out of range speeds are clamped.
    EXPECT_NEAR(static_cast<double>(hilbert::segment_pause_us(order, 4)),
                2.0 * static_cast<double>(hilbert::segment_pause_us(order, 5)), 1.0);
    EXPECT_NEAR(static_cast<double>(hilbert::segment_pause_us(order, 6)),
                0.5 * static_cast<double>(hilbert::segment_pause_us(order, 5)), 1.0);
    EXPECT_EQ(hilbert::segment_pause_us(order, 9), 0);
    // Speed 12 is taken as 9, and -3 below as 1.
    EXPECT_EQ(hilbert::segment_pause_us(order, 12), 0);
    EXPECT_EQ(hilbert::segment_pause_us(order, -3), hilbert::segment_pause_us(order, 1));
  }
  // Order 1 at the slowest speed: 32 seconds, a segment at a time.
  EXPECT_EQ(hilbert::segment_pause_us(1, 1), 10666667);
}

// ------------------------------------------------------------------------------ title screen

TEST(hilbert_title, grey_screen_blue_panel_cyan_title_and_the_keys) {
  auto s = start();
  ASSERT_TRUE(at_title(*s));
  // Outside the panel, so this is the grey of the screen itself.
  EXPECT_EQ(s->background(1, 1), 7);
  EXPECT_EQ(s->background(2, 3), 1);  // the blue panel, rows 2 to 23, columns 3 to 78
  EXPECT_EQ(s->background(23, 78), 1);
  EXPECT_EQ(s->background(3, 79), 0);  // its shadow
  EXPECT_EQ(s->background(3, 10), 3);  // the cyan title panel, rows 3 to 5
  EXPECT_EQ(s->background(5, 69), 3);
  EXPECT_EQ(s->foreground(4, 32), 15);
  EXPECT_EQ(s->background(4, 32), 3);
  EXPECT_EQ(s->text_at(15, 6, 10), "Options...");
  EXPECT_EQ(s->text_at(16, 6, 8), "Enter : ");
  EXPECT_EQ(s->text_at(22, 6, 8), "Q, Esc: ");
  EXPECT_EQ(s->text_at(24, 65, 7), "<Enter>");
  EXPECT_EQ(s->foreground(24, 65), 7);
  EXPECT_EQ(s->background(24, 65), 0);
  EXPECT_FALSE(s->cursor_visible());

  // Keys the screen does not use, extended keys whose scan codes read as letters among them
  // (Del is "S", PgDn "Q", Ins "R"), change nothing.
  s->type("xy1 \t");
  s->type_key(platform::keys::del);
  s->type_key(platform::keys::page_down);
  s->type_key(platform::keys::insert);
  // Idle again, and not ended, shows that none of these keys left the title or started the
  // drawing.
  EXPECT_EQ(s->idle(), outcome::idle);
  EXPECT_TRUE(at_title(*s));
}

TEST(hilbert_title, esc_and_q_leave_through_the_credits) {
  // The letters are wrapped in std::string because the braces need one common type with escape to
  // deduce their list.
  for (const std::string& key : {escape, std::string("q"), std::string("Q")}) {
    SCOPED_TRACE(key);
    // A new session for each key, since the one before ended with its credits.
    auto s = start();
    s->type(key);
    leaves_through_the_credits(*s);
  }
}

// ------------------------------------------------------------------------------ drawing screen

TEST(hilbert_drawing, order_one_with_its_square_header_legend_status_and_cue) {
  auto s = drawing();
  // Mode 9 shows that Enter has reached the graphics screen.
  EXPECT_EQ(s->mode(), 9);
  using hilbert::square_bottom, hilbert::square_left, hilbert::square_right, hilbert::square_top;
  // The square's outline in light grey.
  EXPECT_EQ(s->count_pixels(square_left, square_top, square_right, square_top, 7), 385);
  // Both ends belong to a line, so the edges are 512 - 128 + 1 = 385 pixels across and 307 - 27 +
  // 1 = 281 down.
  EXPECT_EQ(s->count_pixels(square_left, square_bottom, square_right, square_bottom, 7), 385);
  EXPECT_EQ(s->count_pixels(square_left, square_top, square_left, square_bottom, 7), 281);
  EXPECT_EQ(s->count_pixels(square_right, square_top, square_right, square_bottom, 7), 281);
  // Order 1 in yellow: up, across, down.
  EXPECT_EQ(s->count_pixels(224, 97, 224, 237, 14), 141);
  // From x = 224 to 416 there are 193 pixels; each upright from y = 97 to 237 has 141.
  EXPECT_EQ(s->count_pixels(224, 97, 416, 97, 14), 193);
  EXPECT_EQ(s->count_pixels(416, 97, 416, 237, 14), 141);
  // The two upper corners belong to an upright and to the crossbar, so 2 is taken off. Any stray
  // yellow pixel in the square would raise the count.
  EXPECT_EQ(inside(*s, 14), 141 + 193 + 141 - 2);
  EXPECT_EQ(s->count_pixels(224, 238, 416, 306, 14), 0) << "the bottom stays open";

  EXPECT_EQ(s->text_at(1, 1, 13), "HILBERT curve");
  EXPECT_EQ(shown_order(*s), "Order 1 of 7");
  // Column 7 follows the six characters of "Order ".
  EXPECT_EQ(s->foreground(2, 7), 14) << "the order's digit in its colour";
  EXPECT_EQ(s->text_at(1, 66, 7), "Segment");
  EXPECT_EQ(shown_count(*s), "    3 of 3    ");
  // The row is longer than the line, so it is cut to the 60 characters of order 1's status before
  // comparing.
  EXPECT_EQ(s->row(24).substr(0, 60), hilbert::status_line(1));
  EXPECT_EQ(s->text_at(25, 1, 67), hilbert::grid_line(1));
  EXPECT_TRUE(cue_shown(*s));

  const struct {
    int row;
    std::string text;
    std::string bright;  // '#' where the letter is white
  } legend[] = {
      {16, "Clear : Yes/No", "........#....."},
      {17, "Copies : on/off", "#...........###"},
      {18, "Faster/Slower", "#......#....."},
      {19, "  speed 5 of 9", "........#....."},
      {20, "Re-start", "#......."},
      {21, "Explain", "#......"},
      {22, "Quit", "#..."},
  };
  // Checks the text first and then builds a picture of the bright letters, so a failure shows the
  // whole pattern and not just one column.
  for (const auto& l : legend) {
    SCOPED_TRACE(l.text);
    EXPECT_EQ(s->text_at(l.row, 1, static_cast<int>(l.text.size())), l.text);
    std::string bright;
    // Screen columns count from 1 and the string from 0, hence the c - 1. A blank is marked '.'
    // whatever its colour, as no letter shows there.
    for (int c = 1; c <= static_cast<int>(l.bright.size()); ++c)
      bright.push_back(
          l.text[static_cast<std::size_t>(c - 1)] != ' ' && s->foreground(l.row, c) == 15 ? '#'
                                                                                          : '.');
    EXPECT_EQ(bright, l.bright);
  }
}

TEST(hilbert_drawing, segment_by_segment_at_a_pace_to_follow) {
  auto s = start();
  s->type(enter);
  // The first segment is drawn before the first pause, so it is there after 100 milliseconds,
  // while the second waits until about 667.
  ASSERT_EQ(s->pass_ms(100), outcome::time_passed);
  EXPECT_EQ(colour_at(*s, middle_of_segment(1, 1)), 14);
  EXPECT_EQ(colour_at(*s, middle_of_segment(1, 2)), 0);
  EXPECT_EQ(shown_count(*s), "    1 of 3    ");
  EXPECT_FALSE(cue_shown(*s)) << "the cue waits for the end of the order";
  // Now about 700 milliseconds in: past the first pause, but well short of the third segment at
  // about 1333.
  ASSERT_EQ(s->pass_ms(600), outcome::time_passed);
  EXPECT_EQ(colour_at(*s, middle_of_segment(1, 2)), 14);
  EXPECT_EQ(colour_at(*s, middle_of_segment(1, 3)), 0);
  EXPECT_EQ(shown_count(*s), "    2 of 3    ");
  ASSERT_EQ(s->idle(), outcome::idle);
  EXPECT_EQ(colour_at(*s, middle_of_segment(1, 3)), 14);
  EXPECT_TRUE(cue_shown(*s));

  // Order n takes about n + 1 seconds at speed 5; faster at each F, none at speed 9.
  struct pace {
    // The speed carries over from row to row, so the keys add up: 5, then 6, 8, 6 and, held at the
    // limit, 9. Order 4 at speed 8 takes 5 / 2^3 = 0.625 seconds.
    std::string keys;
    int order;
    double seconds;
  };
  for (const pace& p : {pace{"", 2, 3}, pace{"f", 3, 2}, pace{"ff", 4, 0.625}, pace{"ss", 5, 3},
                        pace{"ffff", 6, 0}}) {
    SCOPED_TRACE("order " + std::to_string(p.order));
    s->type(p.keys);
    // The speed keys are handled at the cue before the clock is read, so the time measured belongs
    // to the drawing alone.
    ASSERT_EQ(s->idle(), outcome::idle);
    const std::int64_t before = s->time_us();
    s->type(enter);
    ASSERT_EQ(s->idle(), outcome::idle);
    ASSERT_EQ(shown_order(*s), "Order " + std::to_string(p.order) + " of 7");
    // No pause follows the last segment; a keyboard poll costs 10 microseconds of program time.
    const auto segments = static_cast<double>(hilbert::figures_of(p.order).segments);
    // There is one pause fewer than there are segments. Order 2 at speed 5 should take 3 * 14 / 15
    // = 2.8 seconds. The tolerance grows with the segments because the keyboard is polled for each
    // of them.
    EXPECT_NEAR(static_cast<double>(s->time_us() - before) / 1e6,
                p.seconds * (segments - 1) / segments, 20e-6 * segments + 0.01);
  }
}

TEST(hilbert_drawing, enter_draws_each_order_then_starts_again) {
  auto s = drawing();
  for (int order = 2; order <= hilbert::max_order; ++order) {
    SCOPED_TRACE("order " + std::to_string(order));
    next_orders(*s, 1);
    const auto segments = hilbert::figures_of(order).segments;
    EXPECT_EQ(shown_order(*s), "Order " + std::to_string(order) + " of 7");
    // The first five columns hold the count, and stoll skips the blanks before it.
    EXPECT_EQ(std::stoll(s->text_at(2, 66, 5)), segments);
    EXPECT_EQ(s->row(24).substr(0, hilbert::status_line(order).size()),
              hilbert::status_line(order));
    // The square is cleared for each order: only this order's colour is inside it.
    const auto points = hilbert::screen_points(order);
    // Sampling keeps the long orders quick: order 7 is checked at 169 of its 16384 points. The
    // step is odd, so the samples don't keep falling on the same place in the repeating pattern.
    for (std::size_t i = 0; i < points.size(); i += 97)
      ASSERT_EQ(colour_at(*s, points[i]), order_colour[order]) << "point " << i;
    // The colour before is yellow for order 2, light green for order 3 and so on; a single pixel
    // of it would mean the square was not cleared.
    EXPECT_EQ(inside(*s, order_colour[order - 1]), 0);
  }
  next_orders(*s, 1);
  EXPECT_EQ(shown_order(*s), "Order 1 of 7");
  EXPECT_EQ(inside(*s, 14), 141 + 193 + 141 - 2);
  // White inside the square belonged to order 7, so none of it may be left.
  EXPECT_EQ(inside(*s, 15), 0);
}

TEST(hilbert_drawing, with_no_the_orders_before_stay_until_the_first_comes_again) {
  auto s = drawing();
  // Typed at the cue, where it changes the choice without drawing anything.
  s->type("n");
  ASSERT_EQ(s->idle(), outcome::idle);
  // "Clear : " takes eight columns, so Y is in column 9 and N in column 13.
  EXPECT_EQ(s->foreground(16, 9), 7) << "Y grey";
  EXPECT_EQ(s->foreground(16, 13), 15) << "N white";
  next_orders(*s, 1);
  EXPECT_EQ(shown_order(*s), "Order 2 of 7");
  // Order 1 had 473 yellow pixels. Order 2 covers some of them where the lines meet, so the test
  // asks for a good part and not the full number.
  EXPECT_GT(inside(*s, 14), 300) << "order 1 is still there";
  EXPECT_GT(inside(*s, 10), 0);
  next_orders(*s, 5);
  // Five more orders on top of order 2, with no clearing in between.
  EXPECT_EQ(shown_order(*s), "Order 7 of 7");
  EXPECT_GT(inside(*s, 13), 0) << "order 5 shows between the lines of order 7";
  // After the last order the first comes on a cleared square, whatever the choice.
  next_orders(*s, 1);
  EXPECT_EQ(shown_order(*s), "Order 1 of 7");
  EXPECT_EQ(inside(*s, 14), 141 + 193 + 141 - 2);
  // The colours of orders 7, 5 and 6, the last three drawn before the wrap.
  EXPECT_EQ(inside(*s, 15) + inside(*s, 13) + inside(*s, 9), 0);
  // Y again clears before the next order.
  s->type("y" + enter);
  ASSERT_EQ(s->idle(), outcome::idle);
  // Order 2 is light green, so any yellow would be left from order 1.
  EXPECT_EQ(inside(*s, 14), 0);
  EXPECT_EQ(s->foreground(16, 9), 15);
}

TEST(hilbert_drawing, c_shows_each_order_as_four_copies_of_the_one_before) {
  auto s = drawing();
  // C draws the same order again without waiting for Enter, so idle() comes back with the new view
  // complete.
  s->type("c");
  ASSERT_EQ(s->idle(), outcome::idle);
  // Order 1 again: four single points in the copies' colours, joined by white segments.
  const auto corners = hilbert::screen_points(1);
  // The points of order 1 come in the sequence of the copies, so q is an index into both lists.
  for (std::size_t q = 0; q < 4; ++q) {
    SCOPED_TRACE("copy " + std::to_string(q));
    // A 5 x 5 dot; the white segments cross its middle.
    EXPECT_EQ(s->pixel(corners[q].x - 2, corners[q].y - 2), quarter_colour[q]);
    EXPECT_EQ(s->pixel(corners[q].x + 2, corners[q].y + 2), quarter_colour[q]);
    // The dot reaches two pixels from its centre, so three away on the diagonal is black again.
    EXPECT_EQ(s->pixel(corners[q].x + 3, corners[q].y + 3), 0);
  }
  EXPECT_EQ(colour_at(*s, middle_of_segment(1, 2)), 15);
  EXPECT_EQ(s->text_at(17, 10, 6), "on/off");
  // "Copies : " fills nine columns, so "on" starts in column 10 and "off" in column 13.
  EXPECT_EQ(s->foreground(17, 10), 15) << "on";
  EXPECT_EQ(s->foreground(17, 13), 7) << "off";
  EXPECT_EQ(s->text_at(25, 1, 66), hilbert::copies_line(1));

  // The copies view is kept from one order to the next, so C is not typed again.
  next_orders(*s, 2);
  ASSERT_EQ(shown_order(*s), "Order 3 of 7");
  // Each segment inside a copy in that copy's colour; the three joining segments white.
  const auto points = hilbert::screen_points(3);
  int joints = 0;
  // Starts at 1 because a segment is named by the point where it ends.
  for (std::size_t to = 1; to < points.size(); ++to) {
    const int q = hilbert::quarter_of(to, 3);
    // A segment joins two copies exactly when its ends lie in different ones. In order 3 that is
    // at points 16, 32 and 48.
    const bool joint = q != hilbert::quarter_of(to - 1, 3);
    joints += joint ? 1 : 0;
    ASSERT_EQ(colour_at(*s, middle_of_segment(3, to)), joint ? 15 : quarter_colour[q])
        << "segment " << to;
  }
  EXPECT_EQ(joints, 3);
  // Points on the quarter lines away from the three white segments that cross them. The one below
  // has x = 140, left of the first column of points at x = 152.
  EXPECT_EQ(s->pixel(320, 40), 8) << "the quarters are marked in dark grey";
  EXPECT_EQ(s->pixel(140, 167), 8);
  EXPECT_EQ(s->text_at(25, 1, 73), hilbert::copies_line(3));

  // C again: the same order in its own colour.
  s->type("c");
  ASSERT_EQ(s->idle(), outcome::idle);
  EXPECT_EQ(shown_order(*s), "Order 3 of 7");
  // Light cyan is not in this list because it is both the upper right copy's colour and order 3's
  // own; the next line expects it.
  EXPECT_EQ(inside(*s, 12) + inside(*s, 10) + inside(*s, 14) + inside(*s, 8), 0);
  EXPECT_GT(inside(*s, 11), 0);
  EXPECT_EQ(s->text_at(25, 1, static_cast<int>(hilbert::grid_line(3).size())),
            hilbert::grid_line(3));
}

TEST(hilbert_drawing, speed_keys_act_at_once_and_stay_within_one_to_nine) {
  auto s = drawing();
  // Six orders on from the first is order 7, so the next Enter comes round to order 1, whose
  // pauses are the longest.
  next_orders(*s, 6);
  // Order 1 again, slowly: a key typed while a segment waits acts at once.
  s->type(enter);
  ASSERT_EQ(s->pass_ms(100), outcome::time_passed);
  s->type("f");
  // One millisecond is far less than what remained of the 667 millisecond pause, so a second
  // segment can be there just because the key ended it.
  ASSERT_EQ(s->pass_ms(1), outcome::time_passed);
  EXPECT_EQ(s->text_at(19, 9, 1), "6");
  EXPECT_EQ(shown_count(*s), "    2 of 3    ") << "the pause ended with the key";
  // Three presses would do to get from speed 6 to 9; the others show that the speed stops there.
  s->type(std::string(12, 'f'));
  ASSERT_EQ(s->idle(), outcome::idle);
  EXPECT_EQ(s->text_at(19, 3, 12), "speed 9 of 9");
  // Eight presses lead from 9 to 1, and four more press against the lower limit.
  s->type(std::string(12, 's'));
  ASSERT_EQ(s->idle(), outcome::idle);
  EXPECT_EQ(s->text_at(19, 3, 12), "speed 1 of 9");
}

TEST(hilbert_drawing, keys_typed_while_drawing) {
  // Esc and Q stop the drawing and leave through the credits.
  for (const std::string& key : {escape, std::string("q")}) {
    SCOPED_TRACE(key);
    auto s = drawing();
    // Brings up order 6, so that the Enter below starts order 7. That takes about 8 seconds at
    // speed 5 and is still under way after one.
    next_orders(*s, 5);
    s->type(enter);
    ASSERT_EQ(s->pass_ms(1000), outcome::time_passed);
    s->type(key);
    // Given just a millisecond, the program must act on the key without finishing the order.
    ASSERT_EQ(s->pass_ms(1), outcome::time_passed);
    EXPECT_EQ(s->mode(), 0) << "gone at once";
    leaves_through_the_credits(*s);
  }
  // Enter draws the rest of the order at once; the next Enter goes on.
  {
    // Order 2 takes about 3 seconds, so after half a second most of its 15 segments are still to
    // come.
    auto s = drawing();
    s->type(enter);
    ASSERT_EQ(s->pass_ms(500), outcome::time_passed);
    const std::int64_t before = s->time_us();
    s->type(enter);
    ASSERT_EQ(s->idle(), outcome::idle);
    // More than two seconds of pauses were left; less than 10 milliseconds may pass, so they must
    // have been dropped.
    EXPECT_LT(s->time_us() - before, 10000);
    EXPECT_EQ(shown_count(*s), "   15 of 15   ");
    EXPECT_TRUE(cue_shown(*s));
    // A single Enter must lead to order 3. If the earlier one had counted twice, order 2 would
    // already be behind and this would show order 4.
    next_orders(*s, 1);
    EXPECT_EQ(shown_order(*s), "Order 3 of 7");
  }
  // R starts again at order 1; keys that mean nothing here change nothing.
  {
    auto s = drawing();
    // Ends on order 4, so the Enter below starts order 5.
    next_orders(*s, 3);
    s->type(enter);
    ASSERT_EQ(s->pass_ms(500), outcome::time_passed);
    s->type("x");
    s->type_key(platform::keys::page_down);
    // Lets the drawing run on for a while, to see that the two keys neither stopped nor restarted
    // it.
    ASSERT_EQ(s->pass_ms(200), outcome::time_passed);
    EXPECT_EQ(shown_order(*s), "Order 5 of 7");
    s->type("r");
    ASSERT_EQ(s->idle(), outcome::idle);
    EXPECT_EQ(shown_order(*s), "Order 1 of 7");
    // Light magenta is order 5's colour: the part already drawn must be gone.
    EXPECT_EQ(inside(*s, 13), 0);
    EXPECT_EQ(inside(*s, 14), 141 + 193 + 141 - 2);
  }
  // E shows the explanation, then the same order again.
  {
    auto s = drawing();
    next_orders(*s, 1);
    s->type(enter);
    ASSERT_EQ(s->pass_ms(500), outcome::time_passed);
    // Typed half a second into order 3, which takes about 4 seconds.
    s->type("e");
    ASSERT_EQ(s->idle(), outcome::idle);
    EXPECT_EQ(s->mode(), 0);
    EXPECT_EQ(s->text_at(24, 3, 8), "(1 of 3)");
    // One Enter for each page. After the third the drawing starts by itself, and idle() waits
    // until the order is complete.
    s->type(enter + enter + enter);
    ASSERT_EQ(s->idle(), outcome::idle);
    EXPECT_EQ(s->mode(), 9);
    EXPECT_EQ(shown_order(*s), "Order 3 of 7");
    // The full count shows that the order was drawn again from its start and not left where E
    // broke it off.
    EXPECT_EQ(shown_count(*s), "   63 of 63   ");
  }
}

// ------------------------------------------------------------------------------ explanation

TEST(hilbert_explanation, three_framed_pages_that_enter_space_or_esc_turn) {
  auto s = start();
  s->type("e");
  ASSERT_EQ(s->idle(), outcome::idle);
  const char* const titles[] = {"A Line That Fills a Square", "Four Turned Copies",
                                "Dimension 2, and Where Such Orders Are Used"};
  // A different key for each page, so that one walk through the pages tries all three.
  const std::string turn[] = {escape, " ", enter};
  for (int page = 1; page <= 3; ++page) {
    SCOPED_TRACE("page " + std::to_string(page));
    std::string number = "(";  // built a piece at a time: "(" + ... trips a false GCC 12 warning
    number.append(std::to_string(page)).append(" of 3)");
    ASSERT_EQ(s->mode(), 0);
    // Looks for the title anywhere in the row, so that centring it differently would not fail the
    // test.
    EXPECT_NE(s->row(3).find(titles[page - 1]), std::string::npos);
    EXPECT_EQ(s->text_at(24, 3, 8), number);
    EXPECT_EQ(s->foreground(24, 3), 9);
    EXPECT_EQ(s->text_at(25, 70, 7), "<Enter>");
    // No line runs into the frame.
    EXPECT_EQ(s->text_at(1, 1, 1), "╔");
    // A text line that is too long would overwrite the frame's right edge, and one that starts too
    // early the left.
    for (int r = 2; r <= 24; ++r) {
      EXPECT_EQ(s->text_at(r, 1, 1), "║") << "row " << r;
      EXPECT_EQ(s->text_at(r, 80, 1), "║") << "row " << r;
    }
    // Column 69 is the frame just before the cue, which must begin at column 70 and cover no more
    // to its left.
    EXPECT_EQ(s->text_at(25, 69, 1), "═");
    // Q quits on the other screens, so it is the key most worth trying here, where it must do
    // nothing.
    s->type("xq");
    ASSERT_EQ(s->idle(), outcome::idle);
    EXPECT_EQ(s->text_at(24, 3, 8), number) << "x, q ignored";
    s->type(turn[page - 1]);
    ASSERT_EQ(s->idle(), outcome::idle);
  }
  EXPECT_TRUE(at_title(*s)) << "after the last page, the title again";
}
