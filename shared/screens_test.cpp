#include "shared/screens.h"

#include <gtest/gtest.h>

#include "tests/session.h"

using platform::machine;
using testing_support::session;
using outcome = platform::driver::outcome;

namespace {

// The closing read_key keeps the program waiting after the drawing instead of ending. The drawing
// function is moved into the lambda, so the session does not depend on the caller's copy.
session shown(std::function<void(machine&)> draw) {
  return session([draw = std::move(draw)](machine& m) {
    draw(m);
    m.read_key();
    return 0;
  });
}

// Which cells of a row have the given background, as a string of '#' and '.'.
std::string backgrounds(const session& s, int row, int colour, int from, int to) {
  // Both ends count: columns 4 to 76 give 73 characters, which is what marks(1, 70, 2) adds up to.
  std::string out;
  for (int c = from; c <= to; ++c) out.push_back(s.background(row, c) == colour ? '#' : '.');
  return out;
}

// What backgrounds() gives for a run of `hashes` cells between runs of dots.
std::string marks(int dots_before, int hashes, int dots_after) {
  std::string out(static_cast<std::size_t>(dots_before), '.');
  out.append(static_cast<std::size_t>(hashes), '#');
  return out.append(static_cast<std::size_t>(dots_after), '.');
}

}  // namespace

TEST(draw_frame, a_frame_round_the_whole_screen_does_not_scroll) {
  session s = shown([](machine& m) {
    m.set_colours(7, 1);
    m.clear_screen();
    shared::draw_frame(m, 1, 1, 25, 80);
  });
  s.idle();
  // The 78 horizontals are appended as strings because the character takes several bytes in UTF-8.
  // If the last corner made the screen scroll, this row would no longer be at the top.
  EXPECT_EQ(
      s.row(1), "╔" + [] {
        std::string r;
        for (int i = 0; i < 78; ++i) r += "═";
        return r;
      }() + "╗");
  EXPECT_EQ(s.text_at(2, 1, 1), "║");
  EXPECT_EQ(s.text_at(24, 80, 1), "║");
  EXPECT_EQ(s.text_at(25, 1, 1), "╚");
  EXPECT_EQ(s.text_at(25, 80, 1), "╝");
  EXPECT_EQ(s.text_at(13, 2, 78), std::string(78, ' '));
}

TEST(draw_frame, bottom_just_below_top_draws_only_the_two_lines) {
  // With rows 5 and 6 there is no row between for the sides. The blank row 7 shows that none is
  // drawn below the box either.
  session s = shown([](machine& m) { shared::draw_frame(m, 5, 10, 6, 14); });
  s.idle();
  EXPECT_EQ(s.text_at(5, 10, 5), "╔═══╗");
  EXPECT_EQ(s.text_at(6, 10, 5), "╚═══╝");
  EXPECT_EQ(s.text_at(7, 10, 5), "     ");
}

TEST(draw_panel, a_panel_covers_its_rows_and_casts_a_shadow_from_its_second_row) {
  session s = shown([](machine& m) {
    m.set_colours(std::nullopt, 7);
    m.clear_screen();
    shared::draw_panel(m, 2, 5, 70, 23, 1);
  });
  s.idle();
  // Rows 2 to 23 blue from column 5 to 74; the first row has no shadow cell.
  EXPECT_EQ(backgrounds(s, 2, 1, 4, 76), marks(1, 70, 2));
  // Column 75 is the first one right of the panel, 5 + 70. It keeps the cleared colour on the
  // first row and is black from row 3 on.
  EXPECT_EQ(s.background(2, 75), 7);
  EXPECT_EQ(backgrounds(s, 23, 1, 4, 76), marks(1, 70, 2));
  EXPECT_EQ(s.background(3, 75), 0);
  EXPECT_EQ(s.background(23, 75), 0);
  // The shadow row: row 24, columns 6 to 75, and the screen did not scroll.
  EXPECT_EQ(backgrounds(s, 24, 0, 5, 76), marks(1, 70, 1));
  EXPECT_EQ(s.background(1, 1), 7);
  EXPECT_EQ(s.background(25, 1), 7);
}

TEST(draw_panel, the_drawing_programs_panels) {
  auto panel = [](int row, int column, int width, int height) {
    return shown([=](machine& m) {
      m.set_colours(1, 7);
      m.clear_screen();
      shared::draw_panel(m, row, column, width, height, 1);
    });
  };
  // The panel that show_source_credits draws: height 6 from row 3 gives blue rows 3 to 7 and the
  // shadow on row 8, columns 13 to 67.
  session title = panel(3, 12, 55, 6);
  title.idle();
  for (int r = 3; r <= 7; ++r)
    EXPECT_EQ(backgrounds(title, r, 1, 12, 66), std::string(55, '#')) << r;
  EXPECT_EQ(title.background(3, 67), 7);
  EXPECT_EQ(title.background(4, 67), 0);
  EXPECT_EQ(backgrounds(title, 8, 0, 12, 68), marks(1, 55, 1));

  // A wide, low panel: blue on rows 2 to 4 up to column 77, shadow cells in column 78 and the
  // shadow row on 5.
  session pages = panel(2, 3, 75, 4);
  pages.idle();
  for (int r = 2; r <= 4; ++r) EXPECT_EQ(backgrounds(pages, r, 1, 3, 77), std::string(75, '#'));
  EXPECT_EQ(pages.background(2, 78), 7);
  EXPECT_EQ(pages.background(3, 78), 0);
  EXPECT_EQ(pages.background(4, 78), 0);
  EXPECT_EQ(backgrounds(pages, 5, 0, 3, 79), marks(1, 75, 1));
}

TEST(draw_panel, widths_above_79_give_79_columns) {
  session s = shown([](machine& m) {
    m.set_colours(std::nullopt, 2);
    m.clear_screen();
    m.set_colours(std::nullopt, 0);
    shared::draw_panel(m, 1, 1, 90, 3, 4);
  });
  s.idle();
  // The width of 90 is cut to 79, so column 80 keeps the cleared background and gives the final
  // dot.
  EXPECT_EQ(backgrounds(s, 1, 4, 1, 80), std::string(79, '#') + ".");
}

// The house's title screen: the panels of both layouts, the heading on cyan, the lines on blue,
// the cue and the key, which comes back in upper case once it is one of those asked for.
TEST(title_screen, panels_heading_lines_and_the_key_asked_for) {
  using namespace platform::colour;
  std::string key;
  session s([&key](machine& m) {
    const shared::text_line heading[] = {{4, 30, white, "A Title"}};
    const shared::text_line lines[] = {{10, 8, light_grey, "A line of the page"}};
    // banner_row is not named and keeps its default of 3, so a height of 4 puts cyan on rows 3 to
    // 5 and the shadow on row 6.
    key = shared::title_screen(m, {.panel_column = 3, .panel_width = 76, .banner_height = 4},
                               heading, lines, {"E", platform::keys::enter_key});
    return 0;
  });
  // The x is not among the keys and is dropped; the e matches "E" once raised to upper case.
  s.type("xe");
  EXPECT_EQ(s.idle(), outcome::ended);
  EXPECT_EQ(key, "E");
  EXPECT_EQ(backgrounds(s, 2, blue, 1, 80), marks(2, 76, 2));
  // The cue stands on this row too; its black background leaves the run of the shadow unbroken.
  EXPECT_EQ(backgrounds(s, 24, black, 1, 80), marks(3, 76, 1));
  EXPECT_EQ(backgrounds(s, 3, cyan, 1, 80), marks(9, 60, 11));
  // Two shadows meet on this row: the banner's in columns 11 to 70, and the blue panel's single
  // cell in column 79, right of its columns 3 to 78.
  EXPECT_EQ(backgrounds(s, 6, black, 1, 80), marks(10, 60, 8) + "#.");
  EXPECT_EQ(s.text_at(4, 30, 7), "A Title");
  EXPECT_EQ(s.foreground(4, 30), white);
  EXPECT_EQ(s.text_at(10, 8, 18), "A line of the page");
  EXPECT_EQ(s.background(10, 8), blue);
  EXPECT_EQ(s.text_at(24, 65, 7), "<Enter>");
  EXPECT_EQ(s.background(1, 1), light_grey);
  EXPECT_FALSE(s.cursor_visible());
}

TEST(wait_enter, shows_the_cue_until_enter_or_esc) {
  session s([](machine& m) {
    m.set_colours(7, 1);
    m.clear_screen();
    shared::wait_enter(m, 1);
    m.print_text("done", platform::stay);
    m.read_key();
    return 0;
  });
  s.idle();
  EXPECT_EQ(s.text_at(24, 65, 7), "<Enter>");
  EXPECT_EQ(s.foreground(24, 65), 7);
  EXPECT_EQ(s.background(24, 65), 1);
  EXPECT_FALSE(s.cursor_visible());
  // Neither Space nor q ends this wait, unlike the credit screen, where Q does.
  s.type(" q");
  s.idle();
  EXPECT_EQ(s.text_at(24, 65, 7), "<Enter>");
  s.type("\x1b");
  s.idle();
  // The erasing spaces leave the cursor at column 72, so "done" follows them directly.
  EXPECT_EQ(s.text_at(24, 65, 11), "       done");
  EXPECT_TRUE(s.cursor_visible());
}

TEST(show_credits, only_q_enter_or_esc_end_it_and_it_leaves_a_blue_screen) {
  // Each key gets a fresh session, since the first accepted key ends the credit screen.
  for (const char* key : {"q", "Q", "\r", "\x1b"}) {
    bool returned = false;
    session s([&returned](machine& m) {
      shared::show_credits(m, shared::credit_lines::with_last_line);
      returned = true;
      m.read_key();
      return 0;
    });
    s.idle();
    EXPECT_EQ(s.background(6, 32), 7);
    // The corner cell of the panel: 32 + 42 - 1 is column 73, and row 21 is the last before the
    // shadow.
    EXPECT_EQ(s.background(21, 73), 7);
    EXPECT_EQ(s.background(7, 74), 0);
    EXPECT_EQ(s.background(22, 33), 0);
    EXPECT_EQ(s.background(1, 1), 1);
    EXPECT_EQ(s.text_at(22, 65, 7), "<Enter>");
    EXPECT_EQ(s.foreground(13, 40), 0);
    // Row 19 holds the seventh text line, 13 + 6, which is there only with with_last_line.
    EXPECT_NE(s.text_at(19, 40, 30), std::string(30, ' '));
    // Space is tried because it is in the string of accepted keys at place 0 and must still be
    // refused.
    s.type(" x");
    s.idle();
    EXPECT_FALSE(returned);
    s.type(key);
    s.idle();
    EXPECT_TRUE(returned) << key;
    EXPECT_EQ(s.background(13, 40), 1);
    EXPECT_EQ(s.text_at(13, 40, 10), std::string(10, ' '));
  }
  session s([](machine& m) {
    shared::show_credits(m, shared::credit_lines::without_last_line);
    return 0;
  });
  // Stops at the wait for a key, with the credit screen still up, so the empty row 19 is that of
  // the panel and not of the final clear.
  s.idle();
  EXPECT_EQ(s.text_at(19, 40, 30), std::string(30, ' '));
}

TEST(show_source_credits, title_panel_credit_lines_and_enter) {
  bool returned = false;
  session s([&returned](machine& m) {
    // The title column is 31 and the detail column 16, one to the right of the fixed lines at 15,
    // so the checks below can tell the two apart.
    shared::show_source_credits(m, "The KOCH Snowflake", 31, 16);
    returned = true;
    m.read_key();
    return 0;
  });
  s.idle();
  EXPECT_EQ(s.background(1, 1), 7);
  EXPECT_EQ(s.background(3, 12), 1);
  EXPECT_EQ(s.background(3, 67), 7);
  EXPECT_EQ(s.text_at(5, 31, 18), "The KOCH Snowflake");
  EXPECT_EQ(s.foreground(5, 31), 15);
  EXPECT_EQ(s.text_at(24, 70, 7), "<Enter>");
  EXPECT_NE(s.text_at(14, 16, 5), "     ");
  EXPECT_EQ(s.text_at(14, 15, 1), " ");  // the detail lines start at the detail column
  EXPECT_NE(s.text_at(23, 15, 12), std::string(12, ' '));
  s.type("abc");
  s.idle();
  EXPECT_FALSE(returned);
  // The typed letters are echoed right behind the cue, from column 77, and do not end the wait.
  EXPECT_EQ(s.text_at(24, 70, 10), "<Enter>abc");
  // The echo has the colours of the last printed line, 0 on 7.
  EXPECT_EQ(s.foreground(24, 77), 0);
  EXPECT_EQ(s.background(24, 77), 7);
  s.type("\r");
  s.idle();
  EXPECT_TRUE(returned);
}

TEST(show_pages, each_page_framed_numbered_and_turned_by_space_enter_or_esc) {
  using shared::text_line;
  const text_line first[] = {{3, 10, 3, "The first page"}};
  const text_line second[] = {{3, 10, 3, "The second page"}};
  const text_line third[] = {{3, 10, 3, "The third page"}};
  bool returned = false;
  session s([&](machine& m) {
    shared::show_pages(m, {first, second, third});
    returned = true;
    m.read_key();
    return 0;
  });
  const char* const turns[] = {" ", "\r", "\x1b"};
  const char* const titles[] = {"The first page", "The second page", "The third page"};
  for (int page = 0; page < 3; ++page) {
    s.idle();
    EXPECT_EQ(s.text_at(3, 10, 15).substr(0, std::string(titles[page]).size()), titles[page]);
    EXPECT_EQ(s.text_at(24, 3, 8), "(" + std::to_string(page + 1) + " of 3)");
    EXPECT_EQ(s.text_at(25, 70, 7), "<Enter>");
    EXPECT_EQ(s.background(12, 40), 1);
    EXPECT_FALSE(returned);
    s.type("x");  // no other key turns a page
    s.idle();
    EXPECT_EQ(s.text_at(24, 3, 8), "(" + std::to_string(page + 1) + " of 3)");
    s.type(turns[page]);
  }
  s.idle();
  EXPECT_TRUE(returned);
}

TEST(leave_to_menu, from_graphics_the_credits_in_text_mode_then_the_menu) {
  session s([](machine& m) -> int {
    m.set_screen_mode(platform::graphics_mode);
    m.draw_line(0, 0, 639, 349);
    shared::leave_to_menu(m, shared::credit_lines::with_last_line);
  });
  ASSERT_EQ(s.idle(), outcome::idle);
  EXPECT_EQ(s.mode(), platform::text_mode);
  EXPECT_EQ(s.text_at(13, 40, 8), "chaoslab");
  EXPECT_EQ(s.text_at(19, 40, 30), "Thank you for exploring chaos!");
  s.type("\r");
  EXPECT_EQ(s.idle(), outcome::ended);
  EXPECT_EQ(s.started_program(), "menu.exe");
}
