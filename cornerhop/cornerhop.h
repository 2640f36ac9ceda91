#pragma once
// cornerhop: the chaos game. A point jumps part of the way to a corner picked at random, again and
// again, and the plotted landings make an ordered figure. One menu of eight actions, each picked by
// its first letter.

#include <string>

#include "platform/machine.h"

namespace cornerhop {

// A point of a game, in pixels relative to the game's viewport, single precision like every real
// of the program.
struct point {
  float x, y;
};

// One move of each game towards corner 1.. of that game, computed in exactly the program's form.
point triangle_move(int corner, float fraction, point p);  // classic and fraction games, 3 corners
point track_move(int corner, point p);                     // tracking game (before rounding)
point square_move(int corner, point p);                    // 4 corners at the screen's edges
point hexagon_move(int corner, point p);                   // 6 corners

// The corner picked from a random number of [0, 1): floor(random * corners + 1), formed in double
// so that a random number just below 1 cannot round up to a corner that does not exist.
int pick_corner(float random, float corners);

class cornerhop {
 public:
  explicit cornerhop(platform::machine& m);
  // The menu loop; ends only by starting "menu.exe".
  int run();

 private:
  // ---- menu and classic game ----
  void show_main_menu();
  void menu_entry(float row, float column, const std::string& text);
  void set_speed();
  void play_triangle_game(const std::string& kind);  // "P": half way; "F": a typed fraction
  void ask_fraction(float& fraction);
  void idle_for_speed();  // the speed x 1000 counting steps before each point
  // A row of the numbers: the game's rule (its corners and fraction), the move and where it led.
  void note_move(float corners, float fraction, long long step, int corner, point p);

  // ---- tracking game ----
  void track_game();
  void draw_track_marks();
  void plot_square(float x, float y);  // 3 x 3 pixels, top left at (x, y), row by row
  void wait_step_key(std::string& key);

  // ---- square and hexagon games ----
  void square_game();
  void hexagon_game();

  // ---- explanation pages ----
  void explain_theory();

  platform::machine& m_;
  float speed_ = 3;                // delay factor of the continuous games, 1 (fast) to 9 (slow)
  std::string speed_label_ = "3";  // the key that set it, shown on the menu in brackets
};

// The entry point of the cornerhop build.
int entry(platform::machine& m);

}  // namespace cornerhop
