#include "platform/machine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/session.h"

using platform::end_line;
using platform::line_shape;
using platform::machine;
using platform::next_zone;
using platform::stay;
using testing_support::session;
using outcome = platform::driver::outcome;

namespace {

// Runs a few drawing steps, then waits for a key so the test can look at the screen.
session shown(std::function<void(machine&)> draw, testing_support::session_options options = {}) {
  // The final read_key keeps the program waiting, so idle returns with the drawn screen still up.
  // The return is reached only once a test types a key that the drawing steps have not taken
  // themselves.
  return session(
      [draw = std::move(draw)](machine& m) {
        draw(m);
        m.read_key();
        return 0;
      },
      std::move(options));
}

// Strips trailing spaces only, so a blank row compares equal to "" while leading spaces still show
// at which column the text starts.
std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace

// ------------------------------------------------------------------------------ text screen

TEST(text_screen, line_end_on_the_window_bottom_scrolls_only_the_window) {
  // Rows 1 and 25 lie outside the window 3 to 5, yet set_cursor reaches them. Each line is printed
  // on row 5 and its line end scrolls it to row 4, so after "four" the window holds "three",
  // "four" and a blank row, and "one" and "two" have been pushed out at row 3.
  session s = shown([](machine& m) {
    m.set_cursor(25, 1);
    m.print_text("status line", stay);
    m.set_text_window(3, 5);
    m.set_cursor(1, 1);
    m.print_text("title", stay);
    for (const char* line : {"one", "two", "three", "four"}) {
      m.set_cursor(5, 1);
      m.print_text(line, end_line);
    }
  });
  s.idle();
  EXPECT_EQ(trimmed(s.row(1)), "title");
  EXPECT_EQ(trimmed(s.row(2)), "");
  EXPECT_EQ(trimmed(s.row(3)), "three");
  EXPECT_EQ(trimmed(s.row(4)), "four");
  EXPECT_EQ(trimmed(s.row(5)), "");
  EXPECT_EQ(trimmed(s.row(25)), "status line");
}

TEST(text_screen, scrolling_moves_rows_up_inside_the_window) {
  session s = shown([](machine& m) {
    // Setting the window also moves the cursor to its top row, column 1, so the first print needs
    // no set_cursor.
    m.set_text_window(2, 4);
    m.print_text("a", end_line);  // row 2
    m.print_text("b", end_line);  // row 3
    m.print_text("c", end_line);  // row 4, then the window scrolls
    m.print_text("d", stay);
  });
  s.idle();
  // Row 1 is above the window, so the scroll must not push "a" into it; "a" is simply lost.
  EXPECT_EQ(trimmed(s.row(1)), "");
  EXPECT_EQ(trimmed(s.row(2)), "b");
  EXPECT_EQ(trimmed(s.row(3)), "c");
  EXPECT_EQ(trimmed(s.row(4)), "d");
  EXPECT_EQ(s.cursor_row(), 4);
}

TEST(text_screen, filling_column_80_of_row_25_does_not_scroll) {
  session s = shown([](machine& m) {
    m.set_cursor(1, 1);
    m.print_text("top", stay);
    // Ten characters from column 71 end exactly in column 80. The cursor then stands past the edge
    // with a wrap owed, and since nothing follows, the wrap is not carried out.
    m.set_cursor(25, 71);
    m.print_text("0123456789", stay);
  });
  s.idle();
  EXPECT_EQ(trimmed(s.row(1)), "top");
  EXPECT_EQ(s.text_at(25, 71, 10), "0123456789");
}

TEST(text_screen, text_past_column_80_wraps_to_the_next_row) {
  session s = shown([](machine& m) {
    // Columns 78 to 80 take "abc"; the wrap happens only when "d" arrives.
    m.set_cursor(3, 78);
    m.print_text("abcde", stay);
  });
  s.idle();
  EXPECT_EQ(s.text_at(3, 78, 3), "abc");
  EXPECT_EQ(s.text_at(4, 1, 2), "de");
}

TEST(text_screen, a_line_end_after_a_full_row_moves_one_row_only) {
  session s = shown([](machine& m) {
    m.set_cursor(3, 1);
    // After 80 characters a wrap is owed, and the line end takes its place instead of adding to
    // it. If both were carried out, "next" would land on row 5.
    m.print_text(std::string(80, 'x'), end_line);
    m.print_text("next", stay);
  });
  s.idle();
  EXPECT_EQ(s.text_at(4, 1, 4), "next");
}

TEST(text_screen, colours_cursor_and_clear) {
  session s = shown([](machine& m) {
    m.set_colours(14, 1);
    m.clear_screen();
    // The third argument 0 hides the cursor, which the check on cursor_visible relies on.
    m.set_cursor(10, 20, 0);
    m.print_text("Hi", stay);
    m.set_colours(std::nullopt, 4);  // foreground kept
    m.print_text("!", stay);
  });
  s.idle();
  EXPECT_EQ(s.background(1, 1), 1);
  // The opposite corner shows that the clear coloured all 25 rows and not just the text window.
  EXPECT_EQ(s.background(25, 80), 1);
  EXPECT_EQ(s.foreground(10, 20), 14);
  // Column 22 holds the "!", printed after only the background changed, so it must still have
  // foreground 14.
  EXPECT_EQ(s.foreground(10, 22), 14);
  EXPECT_EQ(s.background(10, 22), 4);
  EXPECT_FALSE(s.cursor_visible());
  // Printing began in column 20 and put down three characters, so the cursor stands in column 23.
  EXPECT_EQ(s.cursor_column(), 23);
  // The cell is painted into the pixels too, in its colours.
  EXPECT_EQ(s.pixel(0, 0), 1);
}

TEST(text_screen, a_program_starts_with_the_screen_it_was_given_and_the_cursor_shown) {
  // This program returns at once instead of waiting for a key; its video memory stays readable
  // through the session after it has ended.
  session first([](machine& m) {
    m.set_cursor(3, 3, 0);
    m.print_text("left by the program before", stay);
    return 0;
  });
  first.idle();
  // Without this the later check would prove nothing, since a cursor that was never hidden would
  // be visible anyway.
  ASSERT_FALSE(first.cursor_visible());
  // The next program's machine on the same video memory.
  std::unique_ptr<platform::clock> clk = platform::make_real_clock(first.memory());
  testing_support::ending_host host;
  // Constructing the machine is the whole step under test: it must show the cursor and leave the
  // cells alone, and no program is run on it.
  machine next(first.memory(), *clk, host, "next");
  EXPECT_TRUE(first.cursor_visible());
  EXPECT_EQ(first.text_at(3, 3, 26), "left by the program before");
}

TEST(text_screen, clear_puts_the_cursor_at_the_top_of_the_window) {
  session s = shown([](machine& m) {
    m.set_text_window(5, 20);
    m.set_cursor(12, 30);
    m.clear_screen();
  });
  s.idle();
  // The cursor goes to the window's top row, 5, and not to row 1, although the clear itself covers
  // the whole screen.
  EXPECT_EQ(s.cursor_row(), 5);
  EXPECT_EQ(s.cursor_column(), 1);
}

TEST(text_screen, bell_rings_and_moves_nothing) {
  session s = shown([](machine& m) {
    m.set_cursor(2, 2);
    // The string holds three characters: "a", the bell (code 7) and "b". The bell takes up no
    // cell, so "b" follows "a" directly.
    m.print_text("a\ab", stay);
  });
  s.idle();
  EXPECT_EQ(s.text_at(2, 2, 2), "ab");
  EXPECT_EQ(s.bells(), 1u);
}

TEST(text_screen, print_zones_every_14_columns) {
  session s = shown([](machine& m) {
    m.set_cursor(2, 1);
    // A number that is not negative gets a leading space where the minus sign would stand. The
    // cursor is then still in the zone of columns 1 to 14, so the next number starts in column 15,
    // and after "-2" the next zone starts in column 29.
    m.print_number(1.5f, next_zone);
    m.print_number(-2, next_zone);
    m.print_text("x", stay);
    // The last zone starts in column 71. After "y" the cursor is in column 76 and no zone is left
    // on the row, so "z" goes to column 1 of row 4.
    m.set_cursor(3, 75);
    m.print_text("y", next_zone);  // past the last zone: the next row
    m.print_text("z", stay);
  });
  s.idle();
  EXPECT_EQ(s.text_at(2, 1, 17), " 1.5          -2 ");
  EXPECT_EQ(s.text_at(2, 29, 1), "x");
  EXPECT_EQ(s.text_at(4, 1, 1), "z");
}

TEST(text_screen, every_mode_switch_resets_the_window_to_rows_1_to_24) {
  session s = shown([](machine& m) {
    m.set_text_window(2, 10);
    m.set_screen_mode(9);
    m.set_screen_mode(0);
    // Row 24 tells the windows apart. Had 2 to 10 survived the switches, the line end would scroll
    // only those rows and "bottom" would stay on row 24; with 1 to 24 it moves up to row 23.
    m.set_cursor(24, 1);
    m.print_text("bottom", end_line);  // scrolls rows 1 to 24
  });
  s.idle();
  EXPECT_EQ(trimmed(s.row(23)), "bottom");
}

// ------------------------------------------------------------------------------ graphics

TEST(graphics, text_in_mode_9_paints_whole_cells_on_background_0_ignoring_the_view) {
  session s = shown([](machine& m) {
    m.set_screen_mode(9);
    // The last two arguments are the fill, 2, and the border, 4. Both differ from 0, so a cell
    // blanked to 0 stands out against them.
    m.set_view(100, 100, 200, 200, 2, 4);
    m.set_colours(14, std::nullopt);
    m.set_cursor(1, 1);
    m.print_text("A", stay);
    m.set_cursor(8, 14);  // inside the view: cell x 104..111, y 98..111
    m.print_text(" ", stay);
  });
  s.idle();
  EXPECT_EQ(s.mode(), 9);
  EXPECT_EQ(s.row(1).substr(0, 1), "A");
  // Only a lower limit is set for the ink of the "A", so the test does not depend on the exact
  // shape of the glyph.
  EXPECT_GT(s.count_pixels(0, 0, 7, 13, 14), 0);
  // The cell's top rows, y 98 and 99, lie above the view and y 99 carries its border, yet all 112
  // pixels turn to 0: text is neither clipped by the view nor moved with it.
  EXPECT_EQ(s.count_pixels(104, 98, 111, 111, 0), 8 * 14);  // a space blanks its cell
  EXPECT_EQ(s.pixel(103, 101), 2);                          // beside it the fill stays
}

TEST(graphics, view_border_lies_one_pixel_outside_and_drawing_is_relative_and_clipped) {
  session s = shown([](machine& m) {
    m.set_screen_mode(9);
    // The view leaves a ring one pixel wide free at the left, top and right edges of the screen,
    // so the border has just enough room at x 0 and 639 and y 0 and 341.
    m.set_view(1, 1, 638, 340, std::nullopt, 4);
    m.plot(0, 0);         // screen (1, 1)
    m.plot(637, 339, 2);  // screen (638, 340), the last pixel inside
    m.plot(638, 100, 3);  // outside: clipped
    m.plot(-1, 5, 3);     // outside: clipped
    // Both ends lie outside the view. The line is cut to the view's 638 columns and appears on
    // screen row 201, because y 200 counts from the view's top at 1.
    m.draw_line(-50, 200, 700, 200, 5);
    // point reads back what the view shows, relative to it, and -1 outside it.
    EXPECT_EQ(m.point(0, 0), 15);
    EXPECT_EQ(m.point(637, 339), 2);
    EXPECT_EQ(m.point(300, 200), 5);
    EXPECT_EQ(m.point(300, 199), 0);
    // The value 1e300 does not fit an int, so it has to be recognised as outside before any
    // conversion to a pixel position.
    for (const auto& [x, y] : {std::pair{638.0, 100.0}, {-1.0, 5.0}, {5.0, 1e300}})
      EXPECT_EQ(m.point(x, y), -1);
  });
  s.idle();
  for (int x : {0, 320, 639}) {
    EXPECT_EQ(s.pixel(x, 0), 4);
    EXPECT_EQ(s.pixel(x, 341), 4);
  }
  for (int y : {0, 170, 341}) {
    EXPECT_EQ(s.pixel(0, y), 4);
    EXPECT_EQ(s.pixel(639, y), 4);
  }
  EXPECT_EQ(s.pixel(1, 1), 15);
  EXPECT_EQ(s.pixel(638, 340), 2);
  // The plot at (638, 100) would have fallen here, on the right border, had it not been clipped.
  EXPECT_EQ(s.pixel(639, 101), 4);  // the border, not colour 3
  EXPECT_EQ(s.pixel(0, 201), 4);
  EXPECT_EQ(s.count_pixels(1, 201, 638, 201, 5), 638);
  // The eight rows below the lower border keep colour 0, so neither the view nor its border
  // reaches that far.
  EXPECT_EQ(s.count_pixels(0, 342, 639, 349, 0), 640 * 8);
}

TEST(graphics, clear_view_and_clear_screen_clear_only_the_inside) {
  session s = shown([](machine& m) {
    m.set_screen_mode(9);
    // Row 25 covers y 336 to 349, below the view and its border at y 331, so the cue is outside
    // what either clear may touch.
    m.set_cursor(25, 1);
    m.print_text("cue", stay);
    m.set_view(9, 9, 630, 330, 7, 5);
    m.clear_view();
    // Puts a pixel back after clear_view, at screen position (19, 19), so that clear_screen has
    // something of its own to remove.
    m.plot(10, 10);
    m.clear_screen();  // with a view set: the view only
  });
  s.idle();
  // The view spans x 9 to 630 and y 9 to 330, which is 622 by 322 pixels. All being 0 means the
  // clears also removed the fill colour 7.
  EXPECT_EQ(s.count_pixels(9, 9, 630, 330, 0), 622 * 322);
  EXPECT_EQ(s.pixel(8, 8), 5);
  EXPECT_EQ(s.text_at(25, 1, 3), "cue");
}

TEST(graphics, plot_rounds_halves_to_even_and_draws_colours_above_15_as_15) {
  // A position as the program gives it, with the pixel it is expected to set.
  struct point {
    double x, y;
    int px, py;
  };
  // Halves go to the even neighbour: 10.5 becomes 10 but 11.5 becomes 12. With -0.5 the result is
  // 0 and so on the screen, where rounding away from zero would give -1 and lose the point.
  const std::vector<point> points = {
      {10.5, 20.5, 10, 20}, {11.5, 21.5, 12, 22}, {12.4999, 30.6, 12, 31}, {-0.5, 40, 0, 40}};
  // The lambda refers to the list and runs only when the session is driven, so the list has to
  // outlive the session.
  session s = shown([&points](machine& m) {
    m.set_screen_mode(9);
    for (const point& p : points) m.plot(p.x, p.y, 3);
    m.plot(100, 100, 99);
    m.plot(101, 100, 12.5);  // a real colour, halves to even
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    m.plot(nan, 5, 4);  // nothing drawn, nothing undefined
    m.plot(inf, -inf, 4);
    m.draw_line(nan, 0, 5, 5, 4);
    // These ends are finite but far beyond the range of int, where a plain cast has no defined
    // result in C++.
    m.draw_line(1e300, 0, -1e300, 5, 4);
  });
  // That the program gets through the extreme values to its wait is part of the test; the earlier
  // points must then still be in place.
  s.idle();
  for (const point& p : points) EXPECT_EQ(s.pixel(p.px, p.py), 3) << p.x << "," << p.y;
  EXPECT_EQ(s.pixel(100, 100), 15);
  EXPECT_EQ(s.pixel(101, 100), 12);
}

TEST(graphics, lines_boxes_and_filled_boxes_include_both_ends) {
  session s = shown([](machine& m) {
    m.set_screen_mode(9);
    m.draw_line(10, 10, 20, 15, 2);
    m.draw_line(30, 30, 40, 40, 3, line_shape::box);
    // The corners are given from bottom right to top left, so the box must not depend on their
    // order.
    m.draw_line(60, 60, 50, 50, 4, line_shape::filled_box);
  });
  s.idle();
  EXPECT_EQ(s.pixel(10, 10), 2);
  EXPECT_EQ(s.pixel(20, 15), 2);
  // The line is wider than it is high, so it has one pixel in each column from 10 to 20, which
  // makes 11.
  EXPECT_EQ(s.count_pixels(10, 10, 20, 15, 2), 11);
  // An outline 11 pixels on each side has 4 * 11 - 4 = 40 pixels, as the corners belong to two
  // sides but count once.
  EXPECT_EQ(s.count_pixels(30, 30, 40, 40, 3), 40);
  EXPECT_EQ(s.pixel(35, 35), 0);
  EXPECT_EQ(s.count_pixels(50, 50, 60, 60, 4), 121);
}

TEST(graphics, background_in_mode_9_shows_through_index_0_until_the_next_switch) {
  session s = shown([](machine& m) {
    m.set_screen_mode(9);
    m.set_colours(std::nullopt, 1);
  });
  s.idle();
  // Only the palette entry changes. The pixels keep index 0, so the whole background changes shade
  // without being repainted.
  EXPECT_EQ(s.memory().palette[0], platform::standard_palette[1]);
  EXPECT_EQ(s.pixel(5, 5), 0);
  // The same steps followed by two mode switches: entry 0 must be back at 0 and not keep the
  // earlier background.
  session t = shown([](machine& m) {
    m.set_screen_mode(9);
    m.set_colours(std::nullopt, 1);
    m.set_screen_mode(0);
    m.set_screen_mode(9);
  });
  t.idle();
  EXPECT_EQ(t.memory().palette[0], 0);
}

TEST(graphics, the_standard_palette_values) {
  // Entry 6 breaks the pattern of the darker colours: its green is 0x55 and not 0xAA, which makes
  // it brown instead of dark yellow.
  EXPECT_EQ(platform::rgb_of(platform::standard_palette[6]).r, 0xAA);
  EXPECT_EQ(platform::rgb_of(platform::standard_palette[6]).g, 0x55);
  EXPECT_EQ(platform::rgb_of(platform::standard_palette[6]).b, 0x00);
  EXPECT_EQ(platform::rgb_of(platform::standard_palette[9]).b, 0xFF);
  EXPECT_EQ(platform::rgb_of(platform::standard_palette[8]).g, 0x55);
  EXPECT_EQ(platform::rgb_of(platform::standard_palette[15]).r, 0xFF);
}

TEST(drawing_programs, text_sets_only_glyph_pixels_and_colour_0_erases_it) {
  session s = shown([](machine& m) {
    m.open_graphics();
    // The line runs at y 4, through the middle of the text rows 0 to 7, so text that painted whole
    // cells would cut gaps into it.
    m.draw_line(0, 4, 100, 4, 2);  // a line under the text
    m.draw_text_at(10, 0, "HI");
    m.set_draw_colour(0);
    m.draw_text_at(50, 0, "X");
  });
  s.idle();
  // Two glyphs of 8 pixels each cover x 10 to 25.
  EXPECT_GT(s.count_pixels(10, 0, 25, 7, 15), 10);
  EXPECT_EQ(s.count_pixels(26, 0, 49, 7, 15), 0);
  EXPECT_EQ(s.pixel(8, 4), 2);  // between glyph pixels the line stays
  // Colour 0 is drawn like any other: the "X" leaves pixels of 0 where it crosses the line.
  EXPECT_GT(s.count_pixels(50, 4, 57, 4, 0), 0);

  // Drawing the same text again in colour 0 must hit exactly the same pixels, so the whole screen
  // has to end up at 0.
  session t = shown([](machine& m) {
    m.open_graphics();
    m.set_draw_colour(14);
    m.draw_text_at(10, 0, "HI");
    m.set_draw_colour(0);
    m.draw_text_at(10, 0, "HI");
  });
  t.idle();
  EXPECT_EQ(t.count_pixels(0, 0, 639, 349, 0), 640 * 350);
}

TEST(drawing_programs, vertical_text_reads_upwards) {
  session s = shown([](machine& m) {
    m.open_graphics();
    // The second argument gives the direction: 1 for upwards, 0 for across. The same letter is
    // drawn both ways so the two shapes can be compared.
    m.set_text_style(0, 1, 1);
    m.draw_text_at(100, 100, "I");
    m.set_text_style(0, 0, 1);
    m.draw_text_at(200, 100, "I");
  });
  s.idle();
  // "I" across is tall and narrow; turned a quarter it is wide and flat, inside an 8 x 8 box.
  int across_rows = 0, turned_columns = 0;
  // Each comparison yields 0 or 1, so this counts the rows that hold any ink and not the pixels.
  // The next loop does the same for the columns of the turned letter.
  for (int y = 100; y < 108; ++y) across_rows += s.count_pixels(200, y, 207, y, 15) > 0;
  for (int x = 100; x < 108; ++x) turned_columns += s.count_pixels(x, 100, x, 107, 15) > 0;
  EXPECT_GE(across_rows, 6);
  EXPECT_GE(turned_columns, 6);
  // The turned letter also extends down from the given y, through 107, and leaves nothing below
  // that.
  EXPECT_EQ(s.count_pixels(100, 108, 107, 120, 15), 0);
}

TEST(drawing_programs, circle_vertical_radius_follows_the_pixel_aspect) {
  session s = shown([](machine& m) {
    m.open_graphics();
    m.draw_circle(320, 175, 100);
    // The frame runs along the very edge of the screen, clear of the circle, and shows that a
    // rectangle includes its far corner.
    m.draw_rectangle(0, 0, 639, 349);
  });
  s.idle();
  // Only the vertical radius is scaled. The circle therefore spans x 220 to 420 but y 102 to 248.
  const int ry = static_cast<int>(std::lround(100 * machine::pixel_aspect));
  EXPECT_EQ(ry, 73);
  EXPECT_EQ(s.pixel(420, 175), 15);
  EXPECT_EQ(s.pixel(220, 175), 15);
  EXPECT_EQ(s.pixel(320, 175 - ry), 15);
  EXPECT_EQ(s.pixel(320, 175 + ry), 15);
  // One pixel beyond the scaled radius must be dark, which rules out a radius that is too large.
  EXPECT_EQ(s.pixel(320, 175 - ry - 1), 0);
  EXPECT_EQ(s.pixel(639, 349), 15);
}

TEST(drawing_programs, palette_entries_take_6_bit_values) {
  session s = shown([](machine& m) {
    m.open_graphics();
    m.set_palette_entry(2, 58);
    // 255 does not fit in 6 bits and ends up as 63, the largest value that does; 58 is in range
    // and is stored unchanged.
    m.set_palette_entry(3, 255);
  });
  s.idle();
  EXPECT_EQ(s.memory().palette[2], 58);
  EXPECT_EQ(s.memory().palette[3], 63);
}

TEST(drawing_programs, the_drawing_colour_serves_points_lines_and_rectangles_until_a_clear) {
  session s = shown([](machine& m) {
    m.open_graphics();
    m.plot(1, 1);  // the colour open_graphics sets
    m.set_draw_colour(12);
    m.plot(3, 1);
    m.draw_line(10, 10, 20, 10);
    m.draw_rectangle(30, 30, 40, 36);
    // The colour stays set between calls, so the three shapes above shared 12 and only the point
    // below gets this one.
    m.set_draw_colour(99);  // above 15 draws 15
    m.plot(5, 1);
  });
  s.idle();
  EXPECT_EQ(s.pixel(1, 1), 15);
  EXPECT_EQ(s.pixel(3, 1), 12);
  EXPECT_EQ(s.count_pixels(10, 10, 20, 10, 12), 11);
  // The rectangle is 11 pixels wide and 7 high: two full rows of 11, and between them two sides of
  // 5, so that no corner counts twice.
  EXPECT_EQ(s.count_pixels(30, 30, 40, 36, 12), 2 * 11 + 2 * 5);  // the outline only
  EXPECT_EQ(s.pixel(35, 33), 0);
  EXPECT_EQ(s.pixel(5, 1), 15);

  session cleared = shown([](machine& m) {
    m.open_graphics();
    m.set_draw_colour(12);
    m.draw_line(0, 0, 639, 349);
    // Printed text lives in cells as well as in pixels, so the clear must empty both; text_at
    // below looks at the cells.
    m.print_text("text", platform::stay);
    m.clear_graphics();
  });
  cleared.idle();
  EXPECT_EQ(cleared.count_pixels(0, 0, 639, 349, 0), 640 * 350);
  EXPECT_EQ(cleared.text_at(1, 1, 4), "    ");
  EXPECT_EQ(cleared.mode(), 9);
}

TEST(drawing_programs, close_graphics_gives_the_text_screen_back_and_open_graphics_starts_afresh) {
  session s = shown([](machine& m) {
    m.open_graphics();
    // The palette entry, drawing colour and text direction are all changed here, so that the
    // checks after the second open_graphics can show each one restored.
    m.set_palette_entry(2, 58);
    m.set_draw_colour(4);
    m.set_text_style(0, 1, 1);
    m.draw_line(0, 0, 639, 0);
    m.close_graphics();
    m.print_text("back in text", platform::end_line);
    // Splits the run in two: the first idle stops here, with the text screen up, and the typed "x"
    // lets the program go on to open graphics again. The wait added by shown then holds the second
    // screen.
    m.read_key();
    m.open_graphics();
    m.plot(10, 10);
    m.draw_text_at(100, 100, "I");  // across again
  });
  s.idle();
  EXPECT_EQ(s.mode(), 0);
  EXPECT_EQ(s.text_at(1, 1, 12), "back in text");
  EXPECT_EQ(s.cursor_row(), 2);
  s.type("x");
  s.idle();
  EXPECT_EQ(s.mode(), 9);
  EXPECT_EQ(s.pixel(0, 0), 0);  // a fresh, clear screen
  // The plot names no colour, so 15 shows that the drawing colour 4 set before closing was not
  // carried over.
  EXPECT_EQ(s.pixel(10, 10), 15);
  EXPECT_EQ(s.memory().palette[2], platform::standard_palette[2]);
  // "I" across: narrow and tall, so its box's right half stays dark.
  EXPECT_GT(s.count_pixels(100, 100, 107, 107, 15), 0);
  EXPECT_EQ(s.count_pixels(106, 100, 107, 107, 15), 0);
}

TEST(graphics_failure, the_next_graphics_operation_prints_one_line_and_ends_with_code_1) {
  testing_support::session_options no_graphics;
  no_graphics.graphics_available = false;
  session s(
      [](machine& m) {
        // With graphics unavailable this call does not end the program by itself; the failure
        // takes effect at the plot that follows.
        m.open_graphics();  // its result is not looked at
        m.plot(1, 1);
        return 0;
      },
      no_graphics);
  EXPECT_EQ(s.idle(), outcome::ended);
  // The program would have returned 0, so code 1 shows that it ended inside plot.
  EXPECT_EQ(s.exit_code(), 1);
  EXPECT_EQ(s.mode(), 0);
  EXPECT_NE(s.row(1).find("Graphics not initialised"), std::string::npos);
  // The empty second row shows that just one line was printed, although two graphics calls were
  // made.
  EXPECT_EQ(trimmed(s.row(2)), "");

  // Here the mode switch is itself the graphics operation that fails, with no open_graphics before
  // it.
  session t(
      [](machine& m) {
        m.set_screen_mode(9);
        return 0;
      },
      no_graphics);
  EXPECT_EQ(t.idle(), outcome::ended);
  EXPECT_EQ(t.exit_code(), 1);

  // Printed on a line of its own when the cursor was left after some text.
  session after_text(
      [](machine& m) {
        m.set_cursor(10, 70);
        m.print_text("<Enter>", platform::stay);
        m.open_graphics();
        m.draw_line(0, 0, 10, 10);
        return 0;
      },
      no_graphics);
  EXPECT_EQ(after_text.idle(), outcome::ended);
  EXPECT_EQ(after_text.exit_code(), 1);
  EXPECT_EQ(after_text.text_at(10, 70, 7), "<Enter>");
  // Finding the message at position 0 means it starts in column 1 of the next row and not behind
  // the "<Enter>" that ends in column 76.
  EXPECT_EQ(after_text.row(11).find("Graphics not initialised"), 0u);

  // From a text page whose colours hide what is printed, mid-row: a row of its own, visible.
  session u(
      [](machine& m) {
        // Foreground and background are the same, so a message printed in the current colours
        // could not be read; the checks below expect 7 on 0 instead.
        m.set_colours(1, 1);
        m.clear_screen();
        // Row 24 is the last row of the text window, so each line end scrolls. "<Enter>" goes to
        // row 23 before the message and to row 22 after it, and the message itself ends on row 23.
        m.set_cursor(24, 70);
        m.print_text("<Enter>", platform::stay);
        m.open_graphics();
        m.set_palette_entry(2, 2);
        return 0;
      },
      no_graphics);
  EXPECT_EQ(u.idle(), outcome::ended);
  EXPECT_EQ(u.exit_code(), 1);
  EXPECT_EQ(u.text_at(22, 70, 7), "<Enter>");  // scrolled up by the line ends before and after
  EXPECT_EQ(u.text_at(23, 1, 24), "Graphics not initialised");
  EXPECT_EQ(u.foreground(23, 1), 7);
  EXPECT_EQ(u.background(23, 1), 0);
}

// ------------------------------------------------------------------------------ keyboard

TEST(keyboard, poll_key_gives_nothing_one_character_or_zero_and_the_scan_code) {
  std::vector<std::string> got;
  session s([&got](machine& m) {
    got.push_back(m.poll_key());
    // Takes the "!", so the three polls that follow see just the keys typed after it.
    m.read_key();  // wait for the test to type
    for (int i = 0; i < 3; ++i) got.push_back(m.poll_key());
    return 0;
  });
  s.idle();
  s.type("!");
  s.type("a");
  s.type_key(platform::keys::up);
  s.type("\r");
  s.idle();
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0], "");
  EXPECT_EQ(got[1], "a");
  // The length is given because the string starts with a zero character; built from the literal
  // alone it would be empty.
  EXPECT_EQ(got[2], std::string("\0H", 2));
  EXPECT_EQ(got[3], "\r");
}

TEST(keyboard, read_key_returns_an_extended_key_on_two_calls) {
  std::vector<int> got;
  session s([&got](machine& m) {
    // Three calls use up two keys: F1 gives 0 and then its scan code 59, and "z" gives one value.
    // Nothing is left for key_pressed.
    for (int i = 0; i < 3; ++i) got.push_back(m.read_key());
    got.push_back(m.key_pressed() ? 1 : 0);
    return 0;
  });
  s.type_key(platform::keys::f1);
  s.type("z");
  EXPECT_EQ(s.idle(), outcome::ended);
  EXPECT_EQ(got, (std::vector<int>{0, 59, 'z', 0}));
}

TEST(keyboard, upper_casing_changes_only_a_to_z) {
  EXPECT_EQ(platform::upper("a"), "A");
  // The characters { and ` stand directly after "z" and before "a" in the character set, where a
  // range that is off by one would show.
  EXPECT_EQ(platform::upper("z{`@"), "Z{`@");
  // An extended key arrives as zero and a second character, and that pair must pass through
  // unchanged.
  EXPECT_EQ(platform::upper(std::string("\0;", 2)), std::string("\0;", 2));
  EXPECT_EQ(platform::upper("\x84"), "\x84");  // a-umlaut of the character set stays
}

TEST(keyboard, a_polling_loop_that_finds_nothing_is_idle) {
  session s([](machine& m) {
    while (m.poll_key() != "q") {
    }
    return 7;
  });
  EXPECT_EQ(s.idle(), outcome::idle);
  // The loop polls "x" and drops it, then finds "q". Both keys are queued at once, so none may be
  // lost between polls.
  s.type("xq");
  EXPECT_EQ(s.idle(), outcome::ended);
  EXPECT_EQ(s.exit_code(), 7);
}

TEST(keyboard, a_loop_that_draws_between_polls_is_not_idle) {
  session s([](machine& m) {
    m.set_screen_mode(9);
    for (int i = 0;; ++i) {
      // The remainder keeps each point on the 640 pixels of the top row, so every round of the
      // loop draws something.
      m.plot(i % 640, 0);
      if (m.poll_key() == "\x1b") return 0;
    }
    return 0;
  });
  // The program never comes to rest, so the run is limited by time and ends with time_passed.
  EXPECT_EQ(s.pass_ms(50), outcome::time_passed);
  s.type("\x1b");
  EXPECT_EQ(s.idle(), outcome::ended);
}

TEST(keyboard, key_tests_in_a_loop_that_draws_nothing_are_not_a_wait) {
  // A drawing loop whose points fall off the screen for a while: only read_key is a wait.
  session s([](machine& m) {
    m.open_graphics();
    // If these tests counted as a wait, idle would return before the plot below and the pixel at
    // (5, 5) would still be dark.
    for (int i = 0; i < 1000; ++i)
      if (m.key_pressed()) return 1;
    m.plot(5, 5, 14);
    m.read_key();
    return 0;
  });
  const std::int64_t start = s.time_us();
  EXPECT_EQ(s.idle(), outcome::idle);
  EXPECT_EQ(s.pixel(5, 5), 14);
  // Each of the 1000 tests costs a fixed amount of virtual time and nothing else adds to it, so
  // the sum can be compared exactly.
  EXPECT_EQ(s.time_us() - start, 1000 * platform::virtual_poll_cost_us);  // the loop moved time on
  s.type("x");
  EXPECT_EQ(s.idle(), outcome::ended);
  EXPECT_EQ(s.exit_code(), 0);
}

// ------------------------------------------------------------------------------ clock, random

TEST(clock, sleep_ends_early_on_a_key_and_the_key_stays) {
  std::string key;
  std::int64_t slept_us = 0;
  session s([&](machine& m) {
    // Holds the program until the test is ready, so that the sleep is measured from a known
    // moment.
    m.read_key();
    const double t0 = m.timer_seconds();
    m.sleep_seconds(10);
    slept_us = static_cast<std::int64_t>((m.timer_seconds() - t0) * 1e6);
    key = m.poll_key();
    return 0;
  });
  s.type("g");
  // Gives the program time to take the "g" and enter its sleep; the next 2000 ms then pass inside
  // that sleep.
  s.pass_ms(1);
  s.pass_ms(2000);
  // Wakes the program after about 2 of its 10 seconds. The poll after the sleep must still find
  // this key.
  s.type("k");
  EXPECT_EQ(s.idle(), outcome::ended);
  EXPECT_EQ(key, "k");
  EXPECT_NEAR(static_cast<double>(slept_us), 2.0e6, 2.0e4);
}

TEST(clock, delay_and_idle_steps_pass_program_time_and_keys_wait) {
  std::int64_t before = 0, after_delay = 0, after_idle = 0;
  std::string key;
  session s([&](machine& m) {
    // Times are compared in whole hundredths of a second, rounded, so small floating-point errors
    // in timer_seconds do not matter.
    before = static_cast<std::int64_t>(std::llround(m.timer_seconds() * 100));
    m.delay_ms(250);
    after_delay = static_cast<std::int64_t>(std::llround(m.timer_seconds() * 100));
    // 1000 calls of 500 steps are 500000 steps. They must take half a second, or 50 hundredths, so
    // a step costs one microsecond.
    for (int i = 0; i < 1000; ++i) m.idle_steps(500);  // half a second of counting
    after_idle = static_cast<std::int64_t>(std::llround(m.timer_seconds() * 100));
    key = m.poll_key();
    return 0;
  });
  // The key is waiting before the program starts. Unlike a sleep, the delay and the steps must run
  // their full length in spite of it, and leave it for the poll.
  s.type("w");
  EXPECT_EQ(s.idle(), outcome::ended);
  EXPECT_EQ(before, 36000 * 100);  // the virtual clock starts at 10:00:00
  EXPECT_EQ(after_delay - before, 25);
  EXPECT_EQ(after_idle - after_delay, 50);
  EXPECT_EQ(key, "w");
}

TEST(clock, timer_seconds_wraps_at_midnight) {
  testing_support::session_options late;
  // One second before midnight, in microseconds. The LL makes the product 64 bits wide; it would
  // not fit a 32-bit int.
  late.start_time_of_day_us = (24LL * 3600 - 1) * 1000000;
  std::vector<double> seen;
  session s(
      [&seen](machine& m) {
        seen.push_back(m.timer_seconds());
        m.delay_ms(2000);
        seen.push_back(m.timer_seconds());
        return 0;
      },
      late);
  s.idle();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_DOUBLE_EQ(seen[0], 86399.0);
  // Two seconds after 86399 would be 86401; the day has 86400 seconds, so the timer has started
  // again and shows about 1.
  EXPECT_NEAR(seen[1], 1.0, 0.02);
}

TEST(clock, a_run_waiting_for_time_passes_exactly_the_time_asked) {
  session s([](machine& m) {
    for (;;) m.delay_ms(7);
    return 0;
  });
  const std::int64_t t0 = s.time_us();
  // 100 is not a multiple of 7: fourteen delays make 98 ms, so the limit falls inside the
  // fifteenth. The clock must stop at the limit and not at the end of a delay.
  EXPECT_EQ(s.pass_ms(100), outcome::time_passed);
  EXPECT_EQ(s.time_us() - t0, 100000);
}

TEST(random_numbers, unseeded_runs_repeat_and_seeding_changes_the_sequence) {
  // Each call starts a session of its own, so two calls without a seed show whether separate runs
  // repeat. The references are good because the run finishes before the function returns.
  auto draw = [](std::optional<double> seed) {
    std::vector<float> values;
    session s([&](machine& m) {
      if (seed) m.seed_random(*seed);
      for (int i = 0; i < 1000; ++i) values.push_back(m.random_unit());
      return 0;
    });
    s.idle();
    return values;
  };
  const auto first = draw(std::nullopt), second = draw(std::nullopt);
  EXPECT_EQ(first, second);
  EXPECT_NE(draw(36000.5), first);
  // Seeds only a hundredth apart must still give different sequences, so the fraction of the seed
  // may not be dropped.
  EXPECT_NE(draw(36000.5), draw(36000.51));
  double sum = 0;
  for (float v : first) {
    EXPECT_GE(v, 0.0f);
    EXPECT_LT(v, 1.0f);
    sum += v;
  }
  // For 1000 even draws the mean typically strays by about 0.01, so 0.05 leaves ample room, and
  // the unseeded sequence is the same in every run.
  EXPECT_NEAR(sum / 1000, 0.5, 0.05);
}

// ------------------------------------------------------------------------------ typed input

TEST(typed_input, the_prompt_gets_a_question_mark_and_typing_starts_after_it) {
  std::string answer;
  session s([&answer](machine& m) {
    m.set_cursor(5, 4);
    answer = m.read_line("Enter move amount : ");
    return 0;
  });
  s.idle();
  EXPECT_EQ(s.text_at(5, 4, 22), "Enter move amount : ? ");
  // The prompt's 20 characters and "? " fill 22 columns from column 4, so typing starts in column
  // 26.
  EXPECT_EQ(s.cursor_column(), 26);
  s.type("  0.5x");
  // The backspace takes the "x" out of the answer and off the screen before Enter ends the line.
  s.type("\b\r");
  EXPECT_EQ(s.idle(), outcome::ended);
  // The leading spaces are dropped from the answer, although they stay on the screen.
  EXPECT_EQ(answer, "0.5");
  EXPECT_EQ(s.text_at(5, 26, 6), "  0.5 ");
  EXPECT_EQ(s.cursor_row(), 6);
  EXPECT_EQ(s.cursor_column(), 1);
}

TEST(typed_input, text_after_a_comma_asks_again) {
  std::string answer;
  session s([&answer](machine& m) {
    answer = m.read_line("B");
    return 0;
  });
  s.type("1,2\r");
  s.idle();
  EXPECT_EQ(trimmed(s.row(1)), "B? 1,2");
  EXPECT_EQ(trimmed(s.row(2)), "Redo from start");
  EXPECT_EQ(trimmed(s.row(3)), "B?");
  // A comma with nothing after it is accepted and left out of the answer; only text behind the
  // comma causes a refusal.
  s.type("3,\r");
  EXPECT_EQ(s.idle(), outcome::ended);
  EXPECT_EQ(answer, "3");
}

TEST(typed_input, read_number_refuses_leftovers_and_takes_empty_as_0) {
  std::vector<float> answers;
  session s([&answers](machine& m) {
    answers.push_back(m.read_number("n"));
    answers.push_back(m.read_number("n"));
    return 0;
  });
  // The number reads as 2, but the "x" left over makes the whole line invalid, so the question is
  // asked again.
  s.type("2x\r");
  s.idle();
  EXPECT_EQ(trimmed(s.row(1)), "n? 2x");
  EXPECT_EQ(trimmed(s.row(2)), "Redo from start");
  EXPECT_EQ(trimmed(s.row(3)), "n?");
  // Once taken, the answer stands at the first prompt and the refusal's rows are as before.
  s.type(" 2.5\r");
  s.idle();
  EXPECT_EQ(trimmed(s.row(1)), "n?  2.5");
  // The second question starts on row 2, directly below the first, as if the refusal had never
  // taken up any rows.
  EXPECT_EQ(trimmed(s.row(2)), "n?");
  EXPECT_EQ(trimmed(s.row(3)), "");
  // Enter alone is not refused; it answers the second question with 0.
  s.type("\r");
  EXPECT_EQ(s.idle(), outcome::ended);
  EXPECT_EQ(answers, (std::vector<float>{2.5f, 0.0f}));
}

// A question inside a panel: the refusal at its own place, the prompt again over the refused
// answer, and once an answer is taken the message's place as it was.
TEST(typed_input, read_number_in_place_keeps_the_rows_round_the_question) {
  float answer = 0;
  session s([&answer](machine& m) {
    m.set_cursor(4, 1);
    m.print_text("below", platform::stay);
    m.set_cursor(3, 20);
    // At most 6 characters are taken, and a refusal is shown at row 5, column 20, which leaves row
    // 4 with its text alone.
    answer = m.read_number("n", 6, 5, 20);
    return 0;
  });
  s.type("2xyz\r");
  s.idle();
  EXPECT_EQ(trimmed(s.row(3)), std::string(19, ' ') + "n?");
  EXPECT_EQ(trimmed(s.row(4)), "below");
  EXPECT_EQ(s.text_at(5, 20, 15), "Redo from start");
  EXPECT_EQ(s.cursor_row(), 3);
  // "n? " fills columns 20 to 22, so typing starts again in column 23 with the refused "2xyz"
  // wiped away.
  EXPECT_EQ(s.cursor_column(), 23);
  s.type("7\r");
  EXPECT_EQ(s.idle(), outcome::ended);
  EXPECT_EQ(answer, 7.0f);
  EXPECT_EQ(trimmed(s.row(3)), std::string(19, ' ') + "n? 7");
  EXPECT_EQ(trimmed(s.row(5)), "");
}

TEST(typed_input, a_refused_line_leaves_no_trace_on_the_picture_once_an_answer_is_taken) {
  std::string answer;
  session s([&answer](machine& m) {
    m.set_screen_mode(9);
    // Fills the screen with colour 4, so any pixel that is not put back can be counted.
    m.draw_line(0, 0, 639, 349, 4, line_shape::filled_box);
    m.set_cursor(20, 5);
    answer = m.read_line("a");
    // Keeps the program waiting after the answer, so the restored picture can be examined.
    m.read_key();
    return 0;
  });
  s.idle();
  s.type("1,2\r");
  s.idle();
  EXPECT_EQ(s.text_at(21, 1, 15), "Redo from start");
  s.type("7,8\r");  // refused again, one row further down
  s.idle();
  s.type("34\r");
  s.idle();
  EXPECT_EQ(answer, "34");
  // "a? " fills columns 5 to 7 and "34" columns 8 and 9. Column 10 held the third character of the
  // refused answers and must be blank.
  EXPECT_EQ(s.text_at(20, 5, 6), "a? 34 ");  // the refused answer's last character went too
  EXPECT_EQ(s.text_at(20, 11, 1), "█");      // and beyond it the picture
  // The rows of both refusals show the picture again, every pixel.
  EXPECT_EQ(s.count_pixels(0, 14 * 20, 639, 349, 4), 640 * (350 - 14 * 20));
  // Rows 1 to 19 end at y 265. Together with the count from y 280 down, this leaves the question's
  // own row as the only one allowed to differ from the picture.
  EXPECT_EQ(s.count_pixels(0, 0, 639, 14 * 19 - 1, 4), 640 * 14 * 19);
  EXPECT_EQ(s.cursor_row(), 21);
  EXPECT_EQ(s.cursor_column(), 1);
}

TEST(typed_input, an_answer_takes_no_more_characters_than_the_program_allows) {
  std::string answer;
  float number = 0;
  session s([&](machine& m) {
    // The limits are 3 and 2 characters. "12345" has two too many and "678" one, and each extra
    // character rings the bell, which makes three.
    answer = m.read_line("a", 3);
    number = m.read_number("n", 2);
    return 0;
  });
  s.type("12345\r");
  s.type("678\r");
  EXPECT_EQ(s.idle(), outcome::ended);
  EXPECT_EQ(answer, "123");
  EXPECT_EQ(number, 67.0f);
  EXPECT_EQ(s.bells(), 3u);
  EXPECT_EQ(trimmed(s.row(1)), "a? 123");
}

TEST(typed_input, a_full_line_rings_the_bell_and_the_echo_never_wraps) {
  std::string answer;
  session s([&answer](machine& m) {
    // "x? " fills columns 70 to 72. The answer may use columns 73 to 79, so 7 of the 20 letters
    // are taken and 13 ring the bell; column 80 stays empty.
    m.set_cursor(24, 70);
    answer = m.read_line("x");
    return 0;
  });
  s.type(std::string(20, 'a') + "\r");
  EXPECT_EQ(s.idle(), outcome::ended);
  EXPECT_EQ(answer, std::string(7, 'a'));  // columns 73 to 79
  EXPECT_EQ(s.bells(), 13u);
  // Enter on the window's last row scrolls it, as any line end there does.
  EXPECT_EQ(s.text_at(23, 70, 11), "x? aaaaaaa ");
}

TEST(typed_input, the_bare_form_prints_nothing_and_waits_for_enter) {
  std::string answer;
  session s([&answer](machine& m) {
    m.set_cursor(24, 70);
    m.print_text("<Enter>", stay);
    // Without a prompt no question mark is added, so the typed text follows the "<Enter>"
    // directly.
    answer = m.read_line();
    return 0;
  });
  s.type("ab");
  EXPECT_EQ(s.idle(), outcome::idle);
  EXPECT_EQ(s.text_at(24, 70, 9), "<Enter>ab");
  s.type("\r");
  EXPECT_EQ(s.idle(), outcome::ended);
  EXPECT_EQ(answer, "ab");
  // Row 24 is the last row of the window, so Enter scrolls it and the cursor stays on that row.
  EXPECT_EQ(s.cursor_row(), 24);
}

// ------------------------------------------------------------------------------ program starts

TEST(program_starts, a_successful_start_ends_the_program) {
  session s([](machine& m) {
    // When the start succeeds the call does not return: the program ends here with code 0 and not
    // with the 5 below.
    m.run_program("menu.exe");
    return 5;  // not reached
  });
  EXPECT_EQ(s.idle(), outcome::ended);
  EXPECT_EQ(s.started_program(), "menu.exe");
  EXPECT_EQ(s.exit_code(), 0);
}

TEST(program_starts, a_failed_start_shows_the_reason_waits_for_a_key_and_ends) {
  // A start error with the text that must be shown for it.
  struct failure {
    platform::start_error error;
    const char* text;
  };
  for (const failure& f : {failure{platform::start_error::file_not_found, "File not found"},
                           failure{platform::start_error::path_access, "Path/File access error"},
                           failure{platform::start_error::too_many_files, "Too many files"}}) {
    testing_support::session_options options;
    options.module = "relay1";
    options.program_start_result = f.error;
    session s(
        [](machine& m) {
          m.set_cursor(3, 1);
          // The second argument, 3, comes back as the part after the colon in the address of the
          // message; the module name comes from the options.
          m.run_program("menu.exe", 3);
          return 0;
        },
        options);
    // The message has to stay readable, so the program waits for a key before it ends with code 1.
    EXPECT_EQ(s.idle(), outcome::idle);
    EXPECT_EQ(trimmed(s.row(3)), std::string(f.text) + " in module relay1 at address 0001:0003");
    EXPECT_EQ(trimmed(s.row(4)), "Hit any key to return to system");
    s.type("x");
    EXPECT_EQ(s.idle(), outcome::ended);
    EXPECT_EQ(s.exit_code(), 1);
  }
}

TEST(program_starts, a_command_is_run_and_its_output_shown) {
  testing_support::session_options options;
  // The output ends with its own line end, so the text printed afterwards starts on row 2.
  options.command_output = "sh: 1: mm.bat: not found\n";
  session s(
      [](machine& m) {
        m.run_command("mm.bat");
        m.print_text("after", stay);
        m.read_key();
        return 0;
      },
      options);
  s.idle();
  // Stops the test here if no command was recorded, since the next line reads the first entry.
  ASSERT_EQ(s.log().commands_run.size(), 1u);
  EXPECT_EQ(s.log().commands_run[0], "mm.bat");
  EXPECT_EQ(trimmed(s.row(1)), "sh: 1: mm.bat: not found");
  EXPECT_EQ(trimmed(s.row(2)), "after");

  // The options are used again with the output still set, so it fills row 1 and the error message
  // appears on row 2.
  options.command_result = platform::start_error::illegal_function_call;
  options.module = "relay2";
  session t(
      [](machine& m) {
        m.run_command("mm.bat", 2);
        return 0;
      },
      options);
  t.idle();
  EXPECT_NE(t.row(2).find("Illegal function call in module relay2 at address 0002:0002"),
            std::string::npos);
}

// ------------------------------------------------------------------------------ numbers

// The page writes no files: its request has the program make the CSV in its memory part by part,
// each named until the page says it has its copy, the last one marked.
TEST(numbers, kept_in_memory_for_the_page_part_by_part) {
  const std::uint64_t rows = 2 * platform::numbers_table::csv_block_rows + 3;
  session s = shown([rows](machine& m) {
    m.numbers_columns({{"n", platform::numbers_kind::whole}, {"x", platform::numbers_kind::real}});
    for (std::uint64_t n = 0; n < rows; ++n)
      m.numbers_row({static_cast<double>(n), static_cast<double>(n) / 2});
  });
  s.idle();
  platform::video_memory& vm = s.memory();
  std::string expected = "n,x\r\n";
  for (std::uint64_t n = 0; n < rows; ++n)
    expected += std::to_string(n) + "," + std::to_string(n / 2) + (n % 2 != 0 ? ".5" : "") + "\r\n";
  for (int round = 0; round < 2; ++round) {
    // The page, on a thread of its own: the program waits for it between parts.
    std::vector<std::string> parts;
    std::thread page([&vm, &parts] {
      std::uint32_t seen = vm.numbers_part.load();
      const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (std::chrono::steady_clock::now() < end) {
        const std::uint32_t part = vm.numbers_part.load();
        if (part == seen) {
          platform::wait_on(vm.numbers_part, part, 10000);
          continue;
        }
        // Read where the page reads it: the address the program named.
        const auto* at = reinterpret_cast<const char*>(  // NOLINT(performance-no-int-to-ptr)
            static_cast<std::uintptr_t>(vm.numbers_text_address));
        parts.emplace_back(at, static_cast<std::size_t>(vm.numbers_text_size));
        seen = part;
        const bool last = vm.numbers_last != 0;
        vm.numbers_taken.store(part);
        platform::wake_all(vm.numbers_taken);
        if (last) return;
      }
    });
    vm.numbers_in_memory = 1;
    vm.numbers_asked.fetch_add(1);
    s.pass_us(0);
    page.join();
    ASSERT_EQ(vm.numbers_asked.load(), vm.numbers_answered.load());
    EXPECT_EQ(vm.numbers_written, 1U);
    EXPECT_EQ(vm.numbers_rows, rows);
    ASSERT_EQ(parts.size(), 3U);
    EXPECT_EQ(parts[0].substr(0, 10), "n,x\r\n0,0\r\n");
    std::string joined;
    for (const std::string& p : parts) joined += p;
    EXPECT_EQ(joined, expected);
    // Every part is freed once taken.
    EXPECT_EQ(vm.numbers_text_address, 0U);
    EXPECT_EQ(vm.numbers_text_size, 0U);
  }
}

TEST(numbers, a_program_that_keeps_none_says_so_in_memory_too) {
  session s = shown([](machine&) {});
  s.idle();
  platform::video_memory& vm = s.memory();
  vm.numbers_in_memory = 1;
  vm.numbers_asked.fetch_add(1);
  s.pass_us(0);
  ASSERT_EQ(vm.numbers_answered.load(), vm.numbers_asked.load());
  EXPECT_EQ(vm.numbers_written, 0U);
  EXPECT_EQ(vm.numbers_text_address, 0U);
  EXPECT_NE(std::string(vm.numbers_reply).find("keeps no numbers"), std::string::npos);
}
