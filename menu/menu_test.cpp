#include "menu/menu.h"

#include <gtest/gtest.h>

#include <cctype>

#include "tests/session.h"

using testing_support::session;
using testing_support::session_options;
using outcome = platform::driver::outcome;

namespace {

session_options as_menu(std::vector<std::string> missing = {}) {
  session_options o;
  o.module = "menu";
  o.missing_programs = std::move(missing);
  return o;
}

session menu_session(session_options o = as_menu()) { return session("menu", std::move(o)); }

// The columns of a row whose cells have the given foreground and background, as '#' and '.'.
std::string painted(const session& s, int row, int from, int to, int fg, int bg) {
  std::string out;
  for (int c = from; c <= to; ++c)
    out.push_back(s.foreground(row, c) == fg && s.background(row, c) == bg ? '#' : '.');
  return out;
}

}  // namespace

TEST(menu_screen, grey_screen_blue_panel_cyan_title_and_every_part_of_the_suite) {
  session s = menu_session();
  ASSERT_EQ(s.idle(), outcome::idle);
  EXPECT_EQ(s.mode(), 0);
  EXPECT_FALSE(s.cursor_visible());
  // Light grey round the panel, the panel blue from row 2 to 23, its shadow black.
  EXPECT_EQ(s.background(1, 1), 7);
  EXPECT_EQ(s.background(25, 80), 7);
  EXPECT_EQ(s.background(2, 4), 7);
  EXPECT_EQ(s.background(2, 5), 1);
  EXPECT_EQ(s.background(23, 74), 1);
  EXPECT_EQ(s.background(2, 75), 7);
  EXPECT_EQ(s.background(3, 75), 0);
  EXPECT_EQ(s.background(24, 6), 0);
  EXPECT_EQ(s.background(24, 75), 0);
  // The title panel, rows 4 to 6, columns 10 to 69, white on cyan.
  EXPECT_EQ(s.background(4, 10), 3);
  EXPECT_EQ(s.background(6, 69), 3);
  EXPECT_EQ(s.background(5, 70), 0);
  EXPECT_EQ(s.text_at(5, 33, 13), "The CHAOS Lab");
  EXPECT_EQ(painted(s, 5, 33, 45, 15, 3), std::string(13, '#'));

  for (const menu::item& e : menu::items) {
    const std::string text = e.text;
    SCOPED_TRACE(text);
    EXPECT_EQ(s.text_at(e.row, e.column, static_cast<int>(text.size())), text);
    // Only the key letter is bright; the rest of the entry is grey on blue.
    std::string expected(text.size(), '.');
    expected[static_cast<std::size_t>(e.hot)] = '#';
    EXPECT_EQ(painted(s, e.row, e.column, e.column + static_cast<int>(text.size()) - 1, 15, 1),
              expected);
    std::string rest(text.size(), '#');
    rest[static_cast<std::size_t>(e.hot)] = '.';
    EXPECT_EQ(painted(s, e.row, e.column, e.column + static_cast<int>(text.size()) - 1, 7, 1),
              rest);
  }
  EXPECT_EQ(s.text_at(menu::quit_row, 12, 4), "Quit");
  EXPECT_EQ(painted(s, menu::quit_row, 12, 15, 15, 1), "#...");
}

TEST(menu_screen, the_keys_are_unique_letters_and_none_is_quit) {
  std::string seen = "Q";
  for (const menu::item& e : menu::items) {
    const char key = e.text[e.hot];
    ASSERT_TRUE(key >= 'A' && key <= 'Z') << e.text;
    EXPECT_EQ(seen.find(key), std::string::npos) << e.text;
    seen.push_back(key);
  }
}

// Each entry's key (programs.list's), in either case, starts its build; the menu stays until the
// program draws.
TEST(menu_keys, each_key_starts_its_program_in_either_case) {
  for (const menu::item& e : menu::items) {
    const std::string key(1, e.text[e.hot]);
    for (const std::string& typed :
         {key, std::string(1, static_cast<char>(std::tolower(key[0])))}) {
      SCOPED_TRACE(typed);
      session s = menu_session();
      s.type(typed);
      EXPECT_EQ(s.idle(), outcome::ended);
      EXPECT_EQ(s.started_program(), e.program);
      EXPECT_EQ(s.log().programs_started.size(), 1u);
      EXPECT_EQ(s.text_at(9, 12, 10), "Chaos Game");
    }
  }
  // The map, by its key M.
  session s = menu_session();
  s.type("m");
  EXPECT_EQ(s.idle(), outcome::ended);
  EXPECT_EQ(s.started_program(), "relay2");
}

TEST(menu_keys, esc_and_q_leave_the_suite_with_exit_code_zero) {
  for (const std::string key : {"\x1b", "q", "Q"}) {
    session s = menu_session();
    s.type(key);
    EXPECT_EQ(s.idle(), outcome::ended);
    EXPECT_EQ(s.exit_code(), 0);
    EXPECT_TRUE(s.log().programs_started.empty());
  }
}

TEST(menu_keys, other_keys_are_ignored) {
  session s = menu_session();
  // Up arrow's scan code is the letter H and F1's a semicolon: extended keys must not match.
  s.type("z1 \r\t");
  s.type_key(platform::keys::up);
  s.type_key(platform::keys::f1);
  s.type_key(platform::keys::home);
  EXPECT_EQ(s.idle(), outcome::idle);
  EXPECT_TRUE(s.log().programs_started.empty());
  EXPECT_EQ(s.text_at(9, 12, 10), "Chaos Game");
  EXPECT_EQ(s.text_at(menu::note_row, 6, 68), std::string(68, ' '));
}

TEST(menu_keys, a_program_not_built_yet_gets_a_note_and_the_menu_stays) {
  session s = menu_session(as_menu({"orbitride", "pixeltrack"}));
  s.type("o");
  EXPECT_EQ(s.idle(), outcome::idle);
  EXPECT_TRUE(s.log().programs_started.empty());
  EXPECT_EQ(s.text_at(menu::note_row, 12, 28), "Orbit Ride is not built yet.");
  EXPECT_EQ(s.foreground(menu::note_row, 12), 14);
  EXPECT_EQ(s.background(menu::note_row, 12), 1);
  // A longer note is replaced by a shorter one whole.
  s.type("n");
  s.idle();
  EXPECT_EQ(s.text_at(menu::note_row, 12, 40), "Mandelbrot Numbers is not built yet.    ");
  s.type("o");
  s.idle();
  EXPECT_EQ(s.text_at(menu::note_row, 12, 40), "Orbit Ride is not built yet.            ");
  // The panel and its shadow are intact round the note.
  EXPECT_EQ(s.background(menu::note_row, 5), 1);
  EXPECT_EQ(s.background(menu::note_row, 74), 1);
  EXPECT_EQ(s.background(menu::note_row, 75), 0);
  s.type("c");
  EXPECT_EQ(s.idle(), outcome::ended);
  EXPECT_EQ(s.started_program(), "cornerhop");
}

TEST(menu_keys, a_failed_start_is_reported_in_the_menus_name) {
  session_options o = as_menu();
  o.program_start_result = platform::start_error::file_not_found;
  session s = menu_session(o);
  s.type("p");
  EXPECT_EQ(s.idle(), outcome::idle);
  EXPECT_EQ(s.text_at(menu::note_row, 6, 38), "File not found in module menu at addre");
  EXPECT_EQ(s.text_at(menu::note_row + 1, 1, 31), "Hit any key to return to system");
  s.type("x");
  EXPECT_EQ(s.idle(), outcome::ended);
  EXPECT_EQ(s.exit_code(), 1);
}

// The two columns of programs.list's entries: five rows two apart each while ten fit, then rows
// one apart, as many in the left column as in the right or one more.
TEST(menu_layout, entries_fill_the_left_column_then_the_right_closer_when_there_are_more) {
  const menu::listed_entry e{"p", "Entry", 0};
  struct case_ {
    std::size_t index, count;
    int row, column;
  };
  for (const case_& c : std::vector<case_>{{0, 10, 9, 12},
                                           {4, 10, 17, 12},
                                           {5, 10, 9, 44},
                                           {9, 10, 17, 44},
                                           {1, 3, 11, 12},
                                           {2, 4, 9, 44},
                                           {5, 11, 14, 12},
                                           {6, 11, 9, 44},
                                           {10, 11, 13, 44},
                                           {21, 22, 19, 44}}) {
    SCOPED_TRACE(testing::Message() << c.index << " of " << c.count);
    const menu::item placed = menu::place(c.index, c.count, e);
    EXPECT_EQ(placed.row, c.row);
    EXPECT_EQ(placed.column, c.column);
    EXPECT_LT(placed.row, menu::quit_row);
  }
}
