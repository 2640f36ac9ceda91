#include "cornerhop/cornerhop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/session.h"

using testing_support::session;
using testing_support::session_options;
using outcome = platform::driver::outcome;

namespace {

const char* const esc = "\x1b";

std::unique_ptr<session> start(session_options options = {}) {
  auto s = std::make_unique<session>("cornerhop", std::move(options));
  s->idle();
  return s;
}

bool at_menu(const session& s) {
  return s.mode() == 0 && s.text_at(5, 33, 15) == "The CHAOS Game!";
}

// Lit (white) pixels of a screen rectangle, inclusive.
int white(const session& s, int x1, int y1, int x2, int y2) {
  return s.count_pixels(x1, y1, x2, y2, 15);
}

// Every pixel of a one-pixel rectangle outline has the colour.
bool outline_is(const session& s, int x1, int y1, int x2, int y2, int colour) {
  const int w = x2 - x1 + 1, h = y2 - y1 + 1;
  return s.count_pixels(x1, y1, x2, y1, colour) == w &&
         s.count_pixels(x1, y2, x2, y2, colour) == w &&
         s.count_pixels(x1, y1, x1, y2, colour) == h && s.count_pixels(x2, y1, x2, y2, colour) == h;
}

}  // namespace

// ------------------------------------------------------------------------------ menu

TEST(cornerhop_menu, shows_panels_title_entries_and_speed) {
  auto s = start();
  ASSERT_TRUE(at_menu(*s));
  EXPECT_EQ(s->background(1, 1), 7);  // grey screen
  EXPECT_EQ(s->background(25, 80), 7);
  EXPECT_EQ(s->background(2, 5), 1);  // blue panel rows 2..23, columns 5..74
  EXPECT_EQ(s->background(23, 74), 1);
  EXPECT_EQ(s->background(2, 75), 7);  // its shadow starts one row down
  EXPECT_EQ(s->background(3, 75), 0);
  EXPECT_EQ(s->background(24, 6), 0);
  EXPECT_EQ(s->background(24, 5), 7);
  EXPECT_EQ(s->background(4, 10), 3);  // cyan title panel rows 4..6, columns 10..69
  EXPECT_EQ(s->background(6, 69), 3);
  EXPECT_EQ(s->background(5, 70), 0);
  EXPECT_EQ(s->background(7, 11), 0);
  EXPECT_EQ(s->foreground(5, 33), 15);
  EXPECT_EQ(s->background(5, 33), 3);

  const std::pair<int, std::string> entries[] = {
      {9, "Track the Chaos Game"},   {11, "Play the Chaos Game"},
      {13, "Fractional Chaos Game"}, {15, "Square Chaos Game"},
      {17, "Hexagonal Chaos Game"},  {19, "Explain Chaos Theory"},
      {21, "Reduce speed"},          {23, "Quit"}};
  for (const auto& [row, text] : entries) {
    SCOPED_TRACE(text);
    EXPECT_EQ(s->text_at(row, 30, static_cast<int>(text.size())), text);
    EXPECT_EQ(s->foreground(row, 30), 15);  // the key letter stands out
    EXPECT_EQ(s->foreground(row, 31), 7);
    EXPECT_EQ(s->background(row, 30), 1);
    EXPECT_EQ(s->text_at(row, 29, 1), " ");
  }
  EXPECT_EQ(s->text_at(21, 45, 4), "(3) ");
  EXPECT_EQ(s->foreground(21, 45), 7);
}

TEST(cornerhop_menu, keys_in_either_case_start_their_actions) {
  struct key_case {
    std::string key;
    int mode;
    int row, column;
    std::string shows;
    int border_x, border_y, border_colour;  // a pixel of the game's border
  };
  const key_case cases[] = {
      {"t", 9, 20, 63, "<- start point", 0, 15, 6},
      {"T", 9, 20, 63, "<- start point", 639, 334, 6},
      {"p", 9, 24, 10, "If display pauses, press a key to continue.            [Enter]", 0, 0, 4},
      {"F", 9, 24, 10, "If display pauses, press a key to continue.            [Enter]", 639, 341,
       4},
      {"s", 9, 24, 69, " ", 8, 8, 5},  // the border line runs through the cue's cells
      {"H", 9, 24, 70, "[Enter]", 639, 349, 3},
      {"e", 0, 24, 3, "(1 of 3)", -1, 0, 0},
      {"r", 0, 21, 50, "Enter 1-9", -1, 0, 0},
      {"R", 0, 21, 50, "Enter 1-9", -1, 0, 0},
  };
  for (const key_case& c : cases) {
    SCOPED_TRACE("key " + c.key);
    auto s = start();
    s->type(c.key);
    EXPECT_EQ(s->idle(), outcome::idle);
    EXPECT_EQ(s->mode(), c.mode);
    EXPECT_EQ(s->text_at(c.row, c.column, static_cast<int>(c.shows.size())), c.shows);
    if (c.border_x >= 0) {
      EXPECT_EQ(s->pixel(c.border_x, c.border_y), c.border_colour);
    }
  }
}

TEST(cornerhop_menu, other_keys_are_dropped_and_q_or_esc_start_the_suite_menu) {
  for (const std::string quit : {"q", "Q", esc}) {
    SCOPED_TRACE(quit == esc ? std::string("Esc") : quit);
    auto s = start();
    s->type("x1 \r");
    s->type_key(platform::keys::f1);
    EXPECT_EQ(s->idle(), outcome::idle);
    EXPECT_TRUE(at_menu(*s));
    EXPECT_EQ(s->keys_left(), 0u);
    s->type(quit);
    EXPECT_EQ(s->idle(), outcome::ended);
    EXPECT_EQ(s->started_program(), "menu.exe");
  }
}

TEST(cornerhop_menu, speed_prompt_takes_only_digits_1_to_9_and_sets_the_pause) {
  auto s = start();
  s->type("r");
  s->idle();
  s->type("0a\r");
  s->type(esc);
  s->type("R-");
  EXPECT_EQ(s->idle(), outcome::idle);
  EXPECT_EQ(s->text_at(21, 50, 9), "Enter 1-9");  // still asking
  EXPECT_EQ(s->mode(), 0);
  s->type("7");
  s->idle();
  ASSERT_TRUE(at_menu(*s));
  EXPECT_EQ(s->text_at(21, 45, 3), "(7)");
  EXPECT_EQ(s->text_at(21, 50, 9), "         ");  // the menu was drawn again

  // The first point, the start point (480, 175) at screen pixel (481, 176), comes after
  // 7 x 1000 counting steps of a microsecond.
  s->type("p");
  s->idle();
  s->type(" ");
  s->pass_us(6990);
  EXPECT_EQ(s->pixel(481, 176), 0);
  s->pass_us(20);
  EXPECT_EQ(s->pixel(481, 176), 15);
  EXPECT_EQ(white(*s, 1, 1, 638, 340), 1);
}

// ------------------------------------------------------------------------------ classic game

namespace {

// The pixels of the half-way triangle figure from the start point (480, 175): every point of the
// first 11 moves, and any later point, which lies within 2^-11 of the figure's size (under a third
// of a pixel) of one of them, rounded either way.
std::vector<bool> triangle_figure() {
  std::vector<bool> figure(640 * 350);
  const double cx[] = {6, 634, 320}, cy[] = {10, 10, 330};
  std::vector<std::pair<double, double>> level{{480, 175}};
  for (int depth = 0; depth <= 11; ++depth) {
    std::vector<std::pair<double, double>> next;
    for (const auto& [x, y] : level) {
      for (double dx : {-0.32, 0.32})
        for (double dy : {-0.32, 0.32})
          figure[static_cast<std::size_t>(std::nearbyint(y + dy) * 640 + std::nearbyint(x + dx))] =
              true;
      if (depth < 11)
        for (int c = 0; c < 3; ++c) next.push_back({(x + cx[c]) / 2, (y + cy[c]) / 2});
    }
    level = std::move(next);
  }
  return figure;
}

}  // namespace

TEST(cornerhop_classic_game, points_lie_on_the_triangle_inside_a_red_border) {
  auto s = start();
  s->type("r1p");
  s->idle();
  EXPECT_TRUE(outline_is(*s, 0, 0, 639, 341, 4));
  s->type(" ");
  s->pass_ms(20000);  // about twenty thousand points at speed 1
  EXPECT_EQ(s->mode(), 9);

  const auto figure = triangle_figure();
  int lit = 0, off_figure = 0;
  for (int y = 1; y <= 340; ++y)
    for (int x = 1; x <= 638; ++x)
      if (s->pixel(x, y) == 15) {
        ++lit;
        if (!figure[static_cast<std::size_t>((y - 1) * 640 + x - 1)]) ++off_figure;
      }
  EXPECT_GT(lit, 10000);
  EXPECT_EQ(off_figure, 0);
  EXPECT_EQ(s->pixel(481, 176), 15);  // the start point
  // Near the three corners of the figure, (6, 10), (634, 10) and (320, 330) of the viewport.
  EXPECT_GT(white(*s, 6, 10, 8, 12), 0);
  EXPECT_GT(white(*s, 634, 10, 636, 12), 0);
  EXPECT_GT(white(*s, 320, 330, 322, 332), 0);
  // The middle hole stays black.
  EXPECT_EQ(white(*s, 300, 120, 340, 160), 0);

  EXPECT_TRUE(outline_is(*s, 0, 0, 639, 341, 4));
  EXPECT_EQ(white(*s, 0, 342, 639, 349), 0);
  EXPECT_EQ(s->text_at(24, 10, 10), "          ");  // the message went with the clear

  s->type("\r");  // Enter does nothing in this game
  s->pass_ms(100);
  EXPECT_EQ(s->mode(), 9);
  s->type(esc);
  s->pass_ms(100);
  EXPECT_TRUE(at_menu(*s));
}

TEST(cornerhop_fraction_game, refuses_answers_outside_0_to_1_and_shows_the_fraction) {
  auto s = start();
  s->type("f");
  s->idle();
  s->type(" ");
  s->idle();
  const std::string prompt = "Enter move amount as a fraction between 0 and 1 : ? ";
  EXPECT_EQ(s->text_at(5, 4, 52), prompt);
  EXPECT_EQ(s->cursor_column(), 56);

  for (const std::string refused : {"1", "0", "-0.5", "abc", "", "1.5"}) {
    SCOPED_TRACE("typed '" + refused + "'");
    s->type(refused + "\r");
    EXPECT_EQ(s->idle(), outcome::idle);
    EXPECT_EQ(s->text_at(5, 4, 52), prompt);
    EXPECT_EQ(s->text_at(5, 56, 20), std::string(20, ' '));
    EXPECT_EQ(s->cursor_row(), 5);
    EXPECT_EQ(s->cursor_column(), 56);
  }

  s->type("0.5\r");
  s->pass_us(3005);  // the pause, then the first point
  EXPECT_EQ(s->text_at(5, 1, 80), std::string(80, ' '));
  EXPECT_EQ(s->text_at(22, 4, 15), "fraction =  .5 ");
  EXPECT_EQ(s->text_at(24, 5, 12), "<Enter>, Esc");
  EXPECT_EQ(s->pixel(481, 176), 15);  // the start point

  // Enter starts over: the message, a key, a new prompt.
  s->type("\r");
  EXPECT_EQ(s->idle(), outcome::idle);
  EXPECT_EQ(s->text_at(24, 10, 19), "If display pauses, ");
  EXPECT_TRUE(outline_is(*s, 0, 0, 639, 341, 4));
  EXPECT_EQ(white(*s, 1, 1, 638, 300), 0);  // the old figure is gone
  s->type("k");
  s->idle();
  EXPECT_EQ(s->text_at(5, 4, 52), prompt);

  // A fraction of 0.9 runs mostly off the viewport; nothing lands outside it.
  s->type(".9\r");
  s->pass_ms(3000);
  EXPECT_EQ(s->text_at(22, 4, 15), "fraction =  .9 ");
  EXPECT_TRUE(outline_is(*s, 0, 0, 639, 341, 4));
  EXPECT_EQ(white(*s, 0, 342, 639, 349), 0);
  s->type(esc);
  s->pass_ms(10);
  EXPECT_TRUE(at_menu(*s));
}

// Long and refused answers leave nothing of themselves over the game once an answer is taken.
TEST(cornerhop_fraction_game, long_and_refused_answers_leave_no_trace) {
  std::string digits;
  for (int i = 1; i <= 78; ++i) digits.push_back(static_cast<char>('0' + i % 10));
  const std::string prompt = "Enter move amount as a fraction between 0 and 1 : ? ";
  // Rows 5 to 7 hold nothing but the viewport's red border at x 0 and 639.
  auto clean = [](const session& s) {
    for (int row = 5; row <= 7; ++row)
      if (s.text_at(row, 1, 80) != std::string(80, ' ')) return false;
    return s.count_pixels(1, 56, 638, 111, 0) == 638 * 56;
  };
  struct case_of {
    std::string first, then;
  } const cases[] = {
      {"0." + digits.substr(0, 76), ""},  // taken as 0.12345: seven characters
      {digits, ".5"},                     // 1234567 is refused; asked again on row 5
      {"1,2", ".5"},                      // "Redo from start" and a second prompt below
  };
  for (const case_of& c : cases) {
    SCOPED_TRACE(c.first);
    auto s = start();
    s->type("f");
    s->idle();
    s->type(" ");
    s->idle();
    s->type(c.first + "\r");
    s->idle();
    if (!c.then.empty()) {
      EXPECT_EQ(s->text_at(5, 4, 52), prompt);
      s->type(c.then + "\r");
    }
    s->pass_us(3005);
    EXPECT_TRUE(clean(*s));
    EXPECT_EQ(s->text_at(22, 4, 11), "fraction = ");
  }
}

TEST(cornerhop_fraction_game, one_half_draws_the_same_figure_as_the_classic_game) {
  auto classic = start();
  classic->type("p");
  classic->idle();
  classic->type(" ");
  classic->pass_ms(3000);

  auto typed = start();
  typed->type("f");
  typed->idle();
  typed->type(" ");
  typed->idle();
  typed->type(".5\r");
  typed->pass_ms(3000);

  // Compared above the rows of the fraction line and the cue, which the points draw over.
  int lit = 0, different = 0;
  for (int y = 1; y < 21 * 14; ++y)
    for (int x = 1; x <= 638; ++x) {
      lit += classic->pixel(x, y) == 15;
      different += classic->pixel(x, y) != typed->pixel(x, y);
    }
  EXPECT_GT(lit, 500);
  EXPECT_EQ(different, 0);
}

// ------------------------------------------------------------------------------ tracking game

TEST(cornerhop_tracking_game, first_move_from_the_start_square_lands_halves_rounded_up) {
  // Seeded from the clock: starting at different times of day gives each corner in turn.
  struct landing {
    int x, y;
  };
  const landing expected[] = {{0, 0}, {249, 134}, {556, 134}, {404, 279}};
  std::set<int> seen;
  for (int k = 0; k < 40 && seen.size() < 3; ++k) {
    session_options options;
    options.start_time_of_day_us = platform::virtual_start_us + k * 10000;
    auto s = start(options);
    s->type("t");
    s->idle();
    const std::string status = s->text_at(20, 2, 24);
    const int corner = status[22] - '0';
    ASSERT_TRUE(corner >= 1 && corner <= 3) << status;
    if (!seen.insert(corner).second) continue;
    SCOPED_TRACE("corner " + std::to_string(corner));
    EXPECT_EQ(status, "locate half way to: # " + std::to_string(corner) + " ");
    EXPECT_EQ(s->text_at(23, 7, 12), "<space, Esc>");
    EXPECT_EQ(s->text_at(20, 63, 14), "<- start point");
    EXPECT_EQ(s->text_at(4, 2, 1), "1");
    EXPECT_EQ(s->text_at(4, 79, 1), "2");
    EXPECT_EQ(s->text_at(23, 37, 1), "3");
    EXPECT_TRUE(outline_is(*s, 0, 15, 639, 334, 6));
    // Corner squares and the start square, viewport pixels shifted by (1, 16).
    for (const landing& mark :
         {landing{11, 26}, landing{626, 26}, landing{321, 316}, landing{486, 271}})
      EXPECT_EQ(white(*s, mark.x - 1, mark.y - 1, mark.x + 3, mark.y + 3), 9);

    const landing l = expected[corner];
    const int sx = l.x + 1, sy = l.y + 16;
    EXPECT_EQ(white(*s, sx, sy, sx + 2, sy + 2), 0);  // not drawn before the key
    s->type("x");                                     // other keys wait on
    s->idle();
    EXPECT_EQ(white(*s, sx, sy, sx + 2, sy + 2), 0);
    s->type(corner == 2 ? "\r" : " ");  // Enter acts like Space
    s->pass_us(100);
    EXPECT_EQ(white(*s, sx, sy, sx + 2, sy + 2), 9);
    EXPECT_EQ(white(*s, sx - 1, sy - 1, sx + 3, sy + 3), 9);  // and nothing around it
    EXPECT_EQ(s->text_at(20, 21, 4), "    ");                 // blanked before the next number
    s->idle();
    EXPECT_EQ(s->text_at(20, 21, 3), " # ");

    s->type(esc);
    s->idle();
    EXPECT_TRUE(at_menu(*s));
  }
  EXPECT_EQ(seen.size(), 3u);
}

// ------------------------------------------------------------------------------ square, hexagon

TEST(cornerhop_square_game, never_draws_past_the_viewport_and_the_cue_bottom_survives) {
  auto s = start();
  s->type("r1s");
  s->idle();
  s->type(" ");
  s->pass_us(1005);                         // the pause at speed 1, then the first point
  EXPECT_EQ(white(*s, 9, 9, 630, 330), 1);  // just the start point
  EXPECT_EQ(s->pixel(309, 159), 15);
  // "[Enter]" at row 24, columns 70..76 covers pixels x 552..607, y 322..335; the clear took the
  // part inside the viewport, the rows below the border line at y = 331 stay.
  EXPECT_EQ(white(*s, 552, 322, 607, 330), 0);
  EXPECT_GT(white(*s, 552, 332, 607, 335), 0);
  EXPECT_TRUE(outline_is(*s, 8, 8, 631, 331, 5));

  s->pass_ms(30000);  // about thirty thousand points at speed 1
  EXPECT_GT(white(*s, 9, 9, 630, 330), 20000);
  EXPECT_GT(white(*s, 630, 9, 630, 330), 0);  // the moves reach the viewport's last column ...
  EXPECT_GT(white(*s, 9, 330, 630, 330), 0);  // ... and its last row
  EXPECT_TRUE(outline_is(*s, 8, 8, 631, 331, 5));
  EXPECT_EQ(white(*s, 632, 0, 639, 349), 0);  // ... but never beyond
  EXPECT_EQ(white(*s, 0, 0, 639, 7), 0);
  EXPECT_EQ(white(*s, 0, 0, 7, 349), 0);
  EXPECT_GT(white(*s, 552, 332, 607, 335), 0);
  EXPECT_EQ(white(*s, 0, 332, 551, 349) + white(*s, 608, 332, 639, 349), 0);

  s->type("\r");  // Enter ends this game too
  s->pass_ms(10);
  EXPECT_TRUE(at_menu(*s));
}

TEST(cornerhop_hexagon_game, clears_the_cue_and_ends_on_enter_or_esc) {
  for (const std::string stop : {"\r", esc}) {
    auto s = start();
    s->type("h");
    s->idle();
    EXPECT_TRUE(outline_is(*s, 0, 0, 639, 349, 3));
    s->type(" ");
    s->pass_us(5);
    EXPECT_EQ(white(*s, 1, 1, 638, 348), 1);
    EXPECT_EQ(s->pixel(251, 101), 15);
    s->pass_ms(1000);  // no pause: a hundred thousand points
    EXPECT_GT(white(*s, 1, 1, 638, 348), 20000);
    EXPECT_TRUE(outline_is(*s, 0, 0, 639, 349, 3));
    s->type(stop);
    s->pass_ms(1);
    EXPECT_TRUE(at_menu(*s));
  }
}

TEST(cornerhop_hexagon_game, at_a_thousand_operations_a_second_a_second_shows_a_thousand_points) {
  auto s = start();
  s->memory().pace_rate = 1000;
  s->type("h");
  s->idle();
  s->type(" ");
  s->pass_ms(1000);
  const int points = white(*s, 1, 1, 638, 348);
  EXPECT_GE(points, 950);  // a few land on a point already lit
  EXPECT_LE(points, 1001);
  s->type(esc);
  s->pass_ms(1);
  EXPECT_EQ(s->mode(), 0) << "Esc is read at once while slowed";
  s->idle();
  EXPECT_TRUE(at_menu(*s)) << "the menu is drawn again, at the pace";
}

// ------------------------------------------------------------------------------ explanation

TEST(cornerhop_explanation, three_framed_pages_turned_by_space_enter_or_esc) {
  auto s = start();
  s->type("e");
  s->idle();

  struct line_start {
    int row, column, colour;
  };
  const std::vector<line_start> pages[] = {
      {{3, 4, 7},
       {6, 13, 11},
       {7, 15, 11},
       {10, 4, 7},
       {11, 3, 7},
       {13, 3, 7},
       {16, 5, 7},
       {17, 3, 7},
       {21, 3, 7}},
      {{4, 5, 7},
       {5, 3, 7},
       {8, 3, 7},
       {11, 3, 7},
       {11, 28, 11},
       {14, 3, 7},
       {16, 3, 7},
       {18, 3, 7}},
      {{2, 5, 7},
       {3, 3, 7},
       {4, 3, 7},
       {6, 19, 11},
       {8, 5, 7},
       {9, 3, 7},
       {18, 3, 7},
       {20, 3, 11},
       {21, 5, 7},
       {22, 3, 7},
       {23, 3, 7}},
  };
  const std::string turn[] = {esc, " ", "\r"};
  for (int page = 1; page <= 3; ++page) {
    SCOPED_TRACE("page " + std::to_string(page));
    EXPECT_EQ(s->mode(), 0);
    const std::string number = std::to_string(page);
    EXPECT_EQ(s->text_at(24, 3, 8), "(" + number + " of 3)");
    EXPECT_EQ(s->foreground(24, 3), 9);
    EXPECT_EQ(s->text_at(25, 69, 9), "═<Enter>═");
    EXPECT_EQ(s->foreground(25, 70), 7);
    EXPECT_EQ(s->text_at(1, 1, 1), "╔");
    EXPECT_EQ(s->text_at(25, 80, 1), "╝");
    for (int r = 2; r <= 24; ++r) {  // no line runs into the frame
      EXPECT_EQ(s->text_at(r, 1, 1), "║") << "row " << r;
      EXPECT_EQ(s->text_at(r, 80, 1), "║") << "row " << r;
      EXPECT_EQ(s->background(r, 40), 1);
    }
    for (const line_start& l : pages[page - 1]) {
      SCOPED_TRACE("row " + std::to_string(l.row));
      if (l.column != 28) {  // row 11 of page 2 changes colour there
        EXPECT_EQ(s->text_at(l.row, 2, l.column - 2), std::string(l.column - 2, ' '));
      }
      EXPECT_NE(s->text_at(l.row, l.column, 1), " ");
      EXPECT_EQ(s->foreground(l.row, l.column), l.colour);
    }
    s->type("xq");  // ignored
    s->idle();
    EXPECT_EQ(s->text_at(24, 3, 8), "(" + number + " of 3)");
    s->type(turn[page - 1]);
    s->idle();
  }
  EXPECT_TRUE(at_menu(*s));
}

TEST(cornerhop_explanation, quoted_headings) {
  auto s = start();
  s->type("e ");
  s->idle();
  EXPECT_EQ(s->text_at(11, 3, 68),
            "These systems are called deterministic non-linear dynamical systems.");
  EXPECT_EQ(s->foreground(11, 27), 7);
  EXPECT_EQ(s->foreground(11, 28), 11);
  EXPECT_EQ(s->text_at(14, 3, 16), "Deterministic : ");
  EXPECT_EQ(s->text_at(16, 3, 13), "Non-linear : ");
  EXPECT_EQ(s->text_at(18, 3, 12), "Dynamical : ");
  s->type(" ");
  s->idle();
  EXPECT_EQ(s->text_at(6, 19, 43), "Sensitive dependence on initial conditions.");
  EXPECT_EQ(s->text_at(20, 3, 17), "The bottom line: ");
  EXPECT_EQ(s->foreground(20, 3), 11);
  EXPECT_EQ(s->text_at(4, 3, 36).back(), ':');
}
