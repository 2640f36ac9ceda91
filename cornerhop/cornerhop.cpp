#include "cornerhop/cornerhop.h"

#include <cmath>
#include <cstdint>

#include "platform/convert.h"
#include "shared/pages.h"
#include "shared/screens.h"

namespace cornerhop {

using platform::end_line;
using platform::graphics_mode;
using platform::stay;
using platform::text_mode;
using platform::keys::enter_key;
using platform::keys::escape_key;
using platform::keys::space_key;
using shared::text_line;
namespace colour = platform::colour;

namespace {

// A paragraph's first line starts two columns further right than the rest.
const text_line page_1[] = {
    {3, 4, 7, "The Chaos Game demonstrates one of the fundamental concepts of chaos theory:"},
    {6, 13, 11, "A highly ordered system can be produced by repeating one"},
    {7, 15, 11, "simple rule many times, mixed with a random factor."},
    {10, 4, 7, "The game's simple rule is (\"go half way to the next corner\") and its simple"},
    {11, 3, 7, "random factor is (\"pick a number from 1 to 3\"). With a random choice at every"},
    {12, 3, 7, "move you would expect the screen to be splashed at random with white dots."},
    {13, 3, 7, "Yet, point after point, an ordered pattern of triangles emerges."},
    {16, 5, 7, "The message of this surprise is a big one. It helps to explain how a single"},
    {17, 3, 7, "cell can carry all the information needed to build a complex living being."},
    {18, 3, 7, "The genetic code holds rules for repetition and random factors, and repeating"},
    {19, 3, 7, "those rules again and again produces the ordered patterns of life. The fern"},
    {20, 3, 7, "program of this suite plays the same game with a slightly more complex rule,"},
    {21, 3, 7, "and a fern leaf grows out of the random dots."},
};

// The heading sentence on row 11 is built from two entries so that it can change colour. The first
// has 25 characters from column 3 and ends with stay, so the second must begin at column 28;
// rewording the first moves that column.
const text_line page_2[] = {
    {4, 5, 7, "Science tries to understand real systems well enough to predict what they"},
    {5, 3, 7, "will do. The more complex a system is, the harder it becomes to predict, and"},
    {6, 3, 7, "beyond some point prediction is impossible. Models are used to describe such"},
    {7, 3, 7, "systems, and chaos theory has greatly widened the range of systems that can"},
    {8, 3, 7, "be modelled."},
    {11, 3, 7, "These systems are called ", stay},
    {11, 28, 11, "deterministic non-linear dynamical systems."},
    {14, 3, 7, "Deterministic : the laws of physics predict the system's short-term activity."},
    {16, 3, 7, "Non-linear : its variables do not relate to each other in direct proportion."},
    {18, 3, 7, "Dynamical : it changes with time, under external and internal influences."},
};

const text_line page_3[] = {
    {2, 5, 7, "The universe is full of turbulent systems: the atmosphere, the oceans, a"},
    {3, 3, 7, "pot of soup on the stove, the plasma of a star. These systems show another"},
    {4, 3, 7, "fundamental feature of chaos theory:"},
    {6, 19, 11, "Sensitive dependence on initial conditions."},
    {8, 5, 7, "Imagine a perfect billiards table with no friction at all. Set the balls up"},
    {9, 3, 7, "and shoot the cue ball, and after one minute note where every ball is. Now"},
    {10, 3, 7, "set the table up again exactly as before, except that the cue ball starts"},
    {11, 3, 7, "one atom's width to the side, and shoot again. After a minute every ball is"},
    {12, 3, 7, "somewhere quite different. The curved surfaces of the balls turn a tiny"},
    {13, 3, 7, "sideways change into a larger change of angle at every collision, and the"},
    {14, 3, 7, "change grows with each one. Since the exact starting position can never be"},
    {15, 3, 7, "known, the balls can be predicted for only a few seconds, although the laws"},
    {16, 3, 7, "of physics hold at every single step of the way. The system is determined,"},
    {17, 3, 7, "yet it cannot be predicted: a tiny error at the start becomes a completely"},
    {18, 3, 7, "different picture a short time later."},
    {20, 3, 11, "The bottom line: "},
    {21, 5, 7, "However much weather data we gather, however precise it is, and however"},
    {22, 3, 7, "powerful the computers of the future become, truly long-term weather"},
    {23, 3, 7, "forecasts will never be possible. It is chaos theory that tells us so."},
};

}  // namespace

// ------------------------------------------------------------------------------ the moves

point triangle_move(int corner, float fraction, point p) {
  // The fraction is the share of the old position that is kept, so a larger value means a shorter
  // step. At 0.5 the three corners sit at (6, 10), (634, 10) and (320, 330), the points that their
  // own move leaves in place. The offsets are constants, so another fraction also shifts the
  // corners: at 0.25 corner 3 lies near (107, 110). From (480, 175) at 0.5, corner 1 gives (243,
  // 92.5).
  const float f = fraction;
  switch (corner) {
    case 1:
      return {f * p.x + 3, f * p.y + 5};
    case 2:
      return {(p.x + 640) * f - 3, f * p.y + 5};
    default:
      return {(p.x + 320) * f, (p.y + 330) * f};
  }
}

// Goes half way to (10, 10), (625, 10) or (320, 300). From (487, 257), corner 2 gives x = 69 + 487
// = 556 and y = 128.5 + 5 = 133.5. The fraction is left to the caller, which rounds it away.
point track_move(int corner, point p) {
  switch (corner) {
    case 1:
      return {p.x * 0.5f + 5, p.y * 0.5f + 5};
    case 2:
      return {(625 - p.x) * 0.5f + p.x, p.y * 0.5f + 5};
    default:
      return {p.x * 0.5f + 160, (300 - p.y) * 0.5f + p.y};
  }
}

// The targets are the corners of a 640 by 350 area, numbered clockwise from the top left. From
// (300, 150), corner 3 gives (470, 250). Any number other than 1 to 3 is taken as the bottom left
// corner.
point square_move(int corner, point p) {
  switch (corner) {
    case 1:
      return {p.x * 0.5f, p.y * 0.5f};
    case 2:
      return {(640 - p.x) * 0.5f + p.x, p.y * 0.5f};
    case 3:
      return {(640 - p.x) * 0.5f + p.x, (350 - p.y) * 0.5f + p.y};
    default:
      return {p.x * 0.5f, (350 - p.y) * 0.5f + p.y};
  }
}

// Corners run clockwise from the top left: (175, 6), (465, 6), (610, 175), (465, 340), (175, 340)
// and (40, 175). In the two lower ones the extra -5 moves the target up from row 350 to 340: at y
// = 340 the half distance is 5, which the -5 cancels, so the point stays.
point hexagon_move(int corner, point p) {
  switch (corner) {
    case 1:
      return {(p.x - 175) / 2 + 175, p.y / 2 + 3};
    case 2:
      return {(p.x - 465) / 2 + 465, p.y / 2 + 3};
    case 3:
      return {(610 - p.x) / 2 + p.x, (p.y - 175) / 2 + 175};
    case 4:
      return {(p.x - 465) / 2 + 465, ((350 - p.y) / 2 - 5) + p.y};
    case 5:
      return {(p.x - 175) / 2 + 175, ((350 - p.y) / 2 - 5) + p.y};
    default:
      return {p.x / 2 + 20, (p.y - 175) / 2 + 175};
  }
}

// Splits the unit range into equal slices, one for a corner. With three corners, 0.5 gives
// floor(2.5) = 2 and 0.99 gives floor(3.97) = 3. The limits hold the result between 1 and the
// corner count, so a random value of exactly 1 would yield 3 and not 4.
int pick_corner(float random, float corners) {
  const double corner = std::floor(static_cast<double>(random) * corners + 1);
  return static_cast<int>(platform::floor_clamped(corner, 1, platform::to_cell(corners)));
}

// ------------------------------------------------------------------------------ menu

int entry(platform::machine& m) { return cornerhop(m).run(); }

cornerhop::cornerhop(platform::machine& m) : m_(m) {}

int cornerhop::run() {
  using platform::numbers_kind;
  m_.numbers_columns({{"corners", numbers_kind::whole},
                      {"fraction", numbers_kind::single},
                      {"step", numbers_kind::whole},
                      {"corner", numbers_kind::whole},
                      {"x (pixel)", numbers_kind::single},
                      {"y (pixel)", numbers_kind::single}});
  for (;;) {
    show_main_menu();
    std::string key;
    for (;;) {
      key = platform::upper(m_.poll_key());
      if (key == "T" || key == "P" || key == "F" || key == "S" || key == "H" || key == "E" ||
          key == "Q" || key == "R" || key == escape_key)
        break;
    }
    if (key == "T") {
      track_game();
    } else if (key == "P" || key == "F") {
      play_triangle_game(key);
    } else if (key == "S") {
      square_game();
    } else if (key == "H") {
      hexagon_game();
    } else if (key == "E") {
      explain_theory();
    } else if (key == "R") {
      set_speed();
    } else {
      m_.run_program("menu.exe");
    }
  }
}

void cornerhop::show_main_menu() {
  m_.set_screen_mode(text_mode);
  const text_line heading[] = {{5, 33, colour::white, "The CHAOS Game!"}};
  shared::draw_title_screen(m_, {.banner_row = 4, .banner_height = 4}, heading);
  // The first letters of these eight entries are the keys that run() tests for, so a renamed entry
  // needs its key changed there as well.
  menu_entry(9, 30, "Track the Chaos Game");
  menu_entry(11, 30, "Play the Chaos Game");
  menu_entry(13, 30, "Fractional Chaos Game");
  menu_entry(15, 30, "Square Chaos Game");
  menu_entry(17, 30, "Hexagonal Chaos Game");
  menu_entry(19, 30, "Explain Chaos Theory");
  menu_entry(21, 30, "Reduce speed");
  menu_entry(23, 30, "Quit");
  m_.set_cursor(21, 45);
  m_.print_text("(" + speed_label_ + ")", end_line);
}

void cornerhop::menu_entry(float row, float column, const std::string& text) {
  shared::print_hot_label(m_, platform::to_cell(row), platform::to_cell(column), text, 0,
                          colour::blue);
}

// Polls until a key's numeric value lies strictly between 0 and 10. The prompt at column 50 is not
// erased here; run() redraws the menu right after the return.
void cornerhop::set_speed() {
  m_.set_cursor(21, 50);
  m_.print_text("Enter 1-9", end_line);
  std::string key;
  float value = 0;
  do {
    key = m_.poll_key();
    value = platform::machine::text_value(key);
  } while (!(value > 0 && value < 10));
  // Number and label must change together: the pause is computed from the number, while the menu
  // shows the key as it was typed.
  speed_ = value;
  speed_label_ = key;
  m_.set_cursor(21, 45);
  m_.print_text("(" + speed_label_ + ")", end_line);
}

// ------------------------------------------------------------------------------ classic game

void cornerhop::note_move(float corners, float fraction, long long step, int corner, point p) {
  m_.numbers_row(
      {corners, fraction, static_cast<double>(step), static_cast<double>(corner), p.x, p.y});
}

void cornerhop::idle_for_speed() {
  // A speed of 1 gives 1000 idle steps a point and 9 gives 9000, so a higher figure makes the
  // drawing slower. The triangle and square games pause this way.
  m_.idle_steps(platform::round_half_even(static_cast<double>(speed_) * 1000, 0, 1000000));
}

void cornerhop::play_triangle_game(const std::string& kind) {
  std::string key;
  do {
    m_.clear_screen();
    m_.set_screen_mode(graphics_mode);
    // Printed without a line end: a line end on row 24 would scroll the screen up a row.
    m_.set_cursor(24, 10);
    m_.print_text("If display pauses, press a key to continue.            [Enter]", stay);
    m_.set_view(1, 1, 638, 340, std::nullopt, 4);
    while (m_.poll_key().empty()) {
    }
    m_.clear_view();
    point p{480, 175};
    const float corners = 3;
    float fraction = 0.5f;
    if (kind == "F") ask_fraction(fraction);
    for (long long step = 1;; ++step) {
      idle_for_speed();
      m_.plot(p.x, p.y);
      const int corner = pick_corner(m_.random_unit(), corners);
      p = triangle_move(corner, fraction, p);
      note_move(corners, fraction, step, corner, p);
      key = m_.poll_key();
      if (key == escape_key || (key == enter_key && kind == "F")) break;
    }
  } while (key != escape_key);
  m_.set_screen_mode(text_mode);
}

// Writes the caller's fraction on each try, but returns only once it is strictly between 0 and 1.
// At 0 a move would forget the old position and land on a fixed point; at 1 it would no longer
// draw nearer to a corner but add a constant offset.
void cornerhop::ask_fraction(float& fraction) {
  for (;;) {
    m_.set_cursor(5, 4);
    // The answer starts at column 56; the erase below reaches column 62, so seven characters.
    const std::string typed = m_.read_line("Enter move amount as a fraction between 0 and 1 : ", 7);
    fraction = platform::machine::text_value(typed);
    if (fraction > 0 && fraction < 1) break;
    m_.set_cursor(5, 55);
    m_.print_text(std::string(20, ' '), end_line);
  }
  m_.set_cursor(5, 4);
  // 59 blanks from column 4 reach column 62, which covers the prompt and an answer of full length.
  m_.print_text(std::string(59, ' '), end_line);
  m_.set_cursor(22, 4);
  m_.print_text("fraction = ", stay);
  m_.print_number(fraction, end_line);
  m_.set_cursor(24, 5);
  m_.print_text("<Enter>, Esc", stay);
}

// ------------------------------------------------------------------------------ tracking game

void cornerhop::track_game() {
  m_.seed_random(m_.timer_seconds());
  m_.clear_screen();
  m_.set_screen_mode(graphics_mode);
  m_.set_view(1, 16, 638, 333, std::nullopt, 6);
  draw_track_marks();
  plot_square(485, 255);
  point p{487, 257};
  const float corners = 3;
  m_.set_cursor(20, 63);
  m_.print_text("<- start point", end_line);
  for (long long step = 1;; ++step) {
    m_.set_cursor(20, 2);
    m_.print_text("locate half way to:", stay);
    const int corner = pick_corner(m_.random_unit(), corners);
    m_.set_cursor(20, 21);
    m_.print_text("    ", stay);
    // Long enough for the blanked number to be seen, even when the same corner comes again.
    m_.idle_steps(500);
    m_.set_cursor(20, 21);
    m_.print_text(" #", stay);
    m_.print_number(corner, stay);
    p = track_move(corner, p);
    p.x = std::floor(p.x + 0.5f);
    p.y = std::floor(p.y + 0.5f);
    note_move(corners, 0.5f, step, corner, p);
    m_.set_cursor(23, 7);
    m_.print_text("<space, Esc>", stay);
    std::string key;
    wait_step_key(key);
    if (key == escape_key) break;
    plot_square(p.x, p.y);
  }
  m_.set_screen_mode(text_mode);
}

void cornerhop::draw_track_marks() {
  m_.set_cursor(4, 2);
  m_.print_text("1", end_line);
  m_.set_cursor(4, 79);
  m_.print_text("2", stay);
  m_.set_cursor(23, 37);
  m_.print_text("3", stay);
  // These must agree with the constants in track_move(), since they are the points its moves lead
  // to: for corner 1, 10 x 0.5 + 5 is 10 again.
  const point corner_points[] = {{10, 10}, {625, 10}, {320, 300}};
  for (const point& c : corner_points)
    for (int i = 0; i <= 2; ++i) {
      m_.plot(c.x + i, c.y);
      m_.plot(c.x + i, c.y + 1);
      m_.plot(c.x + i, c.y + 2);
    }
}

void cornerhop::plot_square(float x, float y) {
  for (int dy = 0; dy <= 2; ++dy)
    for (int dx = 0; dx <= 2; ++dx) m_.plot(x + dx, y + dy);
}

// Enter is accepted as well as space, and the tracking loop treats both as a step because it tests
// for Esc alone.
void cornerhop::wait_step_key(std::string& key) {
  key = shared::wait_for_keys(m_, {space_key, escape_key, enter_key});
}

// ------------------------------------------------------------------------------ square, hexagon

void cornerhop::square_game() {
  m_.clear_screen();
  m_.set_screen_mode(graphics_mode);
  // Without a line end, so the cue stays on row 24, its lowest pixel rows below the viewport.
  m_.set_cursor(24, 70);
  m_.print_text("[Enter]", stay);
  m_.set_view(9, 9, 630, 330, std::nullopt, 5);
  while (m_.poll_key().empty()) {
  }
  m_.clear_view();
  point p{300, 150};
  for (long long step = 1;; ++step) {
    idle_for_speed();
    m_.plot(p.x, p.y, 15);
    const int corner = pick_corner(m_.random_unit(), 4);
    p = square_move(corner, p);
    note_move(4, 0.5f, step, corner, p);
    const std::string key = m_.poll_key();
    if (key == escape_key || key == enter_key) break;
  }
  m_.set_screen_mode(text_mode);
}

void cornerhop::hexagon_game() {
  m_.clear_screen();
  m_.set_screen_mode(graphics_mode);
  m_.set_cursor(24, 70);
  m_.print_text("[Enter]", stay);
  m_.set_view(1, 1, 638, 348, std::nullopt, 3);
  while (m_.poll_key().empty()) {
  }
  m_.clear_view();
  point p{250, 100};
  const float corners = 6;
  for (long long step = 1;; ++step) {
    m_.plot(p.x, p.y, 15);
    const int corner = pick_corner(m_.random_unit(), corners);
    p = hexagon_move(corner, p);
    note_move(corners, 0.5f, step, corner, p);
    const std::string key = m_.poll_key();
    if (key == escape_key || key == enter_key) break;
  }
  m_.set_screen_mode(text_mode);
}

// ------------------------------------------------------------------------------ explanation

void cornerhop::explain_theory() { shared::show_pages(m_, {page_1, page_2, page_3}); }

}  // namespace cornerhop
