#pragma once
// kochdraw: the Koch snowflake grown level by level, from the triangle (level 0) to level 8, one
// level per Enter, with an explanation of generators and initiators. Two builds from this one
// source, kochdraw (A) and kochdrawb (B), differ only in the pauses of the explanation's
// animations.

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/machine.h"

namespace kochdraw {

// ---- the model, apart from the screen ----

// The pixel of a model coordinate. The model's origin is pixel (320, 175), y grows upwards, and a
// vertical unit is 0.729 pixels, for the screen's tall pixels; halves go away from zero.
int screen_x(double x);
int screen_y(double y);

// The direction in degrees from (x1, y1) to (x2, y2), counter-clockwise from the x axis, between
// -90 and 270. A segment with no x difference at all goes straight up or down, with no division.
double segment_heading(double x1, double y1, double x2, double y2);

// The turtle that walks the generator. It is program-wide: each segment uses it only while it
// computes its own five points, before any recursive call, so the recursion never disturbs it.
struct turtle {
  double step_length = 0;  // one third of the segment being replaced
  double pen_x = 0, pen_y = 0;
  double heading = 0;  // degrees, counter-clockwise from the x axis

  void turtle_step();  // step_length along heading
  void turtle_turn(double delta) { heading = heading + delta; }
};

// The points of one replaced segment: P0 to P4 at indexes 0 to 4, the rest unused.
using generator_points_row = std::array<double, 25>;

// Walks the generator over the segment (x1, y1)-(x2, y2): P0 its start, P1 a third along, the
// bump's tip P2 turned 60 degrees to the left (outwards on the clockwise initiator), P3 two thirds
// along, and P4 the segment's own end point, not a computed one.
void walk_generator(turtle& t, double x1, double y1, double x2, double y2, generator_points_row& px,
                    generator_points_row& py);

// ---- the curve on the screen ----

// The levels of the curve: the initiator table, the generator and the recursive replacement,
// drawn straight onto the graphics screen. Nothing is kept between passes: every level is
// computed again from the initiator.
class koch_curve {
 public:
  explicit koch_curve(platform::machine& m);

  // The model as the program starts it: level 0, five generator points, three initiator sides.
  void fill_model();

  // The segment replaced depth times (depth 1 or more). A key waiting after a child of depth 2 or
  // more ends the segment there; the key stays waiting for the key loop to read.
  void draw_koch_segment(double x1, double y1, double x2, double y2, std::int16_t depth);

  // "KOCH snowflake" and the counter: the previous digit erased in black, the current one and
  // "of 8" in white.
  void draw_level_header(char current_digit, char previous_digit);
  void draw_initiator(char current_digit);  // level 0: "Initiator" and the triangle
  void draw_level();                        // one pass of the current level, 1 or more
  void erase_initiator_label();
  void erase_initiator();  // the triangle and its label in black, then colour 15

  // Lines drawn since the curve was made, a counter for tests and benchmarks.
  std::int64_t lines_drawn() const { return lines_drawn_; }

  // The level that the next pass shows; the pass loop advances it and wraps it after 8.
  std::int16_t level = 0;

 private:
  void draw_initiator_lines();
  // The numbers of a level: its figures, then each corner as its line is drawn (the start of
  // the line, and its length).
  void start_numbers();
  void note_corner(double x, double y, double length);

  platform::machine& m_;
  std::int16_t initiator_sides_ = 3;
  std::array<double, 10> init_x1_{}, init_y1_{}, init_x2_{}, init_y2_{};
  std::int16_t generator_points_ = 5;
  turtle turtle_;
  std::int64_t lines_drawn_ = 0;
  double level_perimeter_ = 0;
  std::int64_t level_segments_ = 0, corner_ = 0;
};

// ---- the program ----

// The pauses of the explanation's animations, in milliseconds; 0 is no pause.
struct pause_table {
  int thirds_before_dots, thirds_after_dots;  // each of the 40 steps of show_thirds
  int slide_step_start, slide_step_end;       // each of the 101 steps of slide_generator
};
inline constexpr pause_table build_a_pauses{100, 20, 200, 15};  // the slower teaching pauses
inline constexpr pause_table build_b_pauses{0, 20, 0, 15};

// The pauses of a build by its name: "kochdrawb" is build B, every other name build A.
const pause_table& pauses_of(std::string_view build);

class kochdraw {
 public:
  kochdraw(platform::machine& m, const pause_table& pauses);
  // The credit screen, then one pass per level until Esc; returns the exit code 0.
  int run();

  const koch_curve& curve() const { return curve_; }

 private:
  // ---- the pass loop and its keys ----
  void start();
  void draw_pass();
  void key_loop();
  void draw_legend();
  void show_clear_choice();
  void toggle_circle();
  void draw_text(int x, int y, std::string_view text, int colour);

  // ---- the explanation ----
  void explain_koch();
  void draw_title_panel(std::string_view title);
  void wait_enter_text();
  void wait_enter_graphics();
  void draw_generator_page();
  void show_thirds();
  void slide_generator();
  void draw_generator_shape(int base, int tip);  // in the current drawing colour
  void pause(int milliseconds);

  platform::machine& m_;
  pause_table pauses_;
  koch_curve curve_;

  // Program-wide state of the pass loop.
  char clear_choice_ = 'y';  // 'y': clear before every level; 'n': draw over the previous ones
  int command_key_ = 0;      // the key last read, as read_key gives it
  char current_digit_ = '0', previous_digit_ = '/';
  bool circle_flag_ = true;  // the next C draws the circle (true) or erases it
};

// The entry point of both builds; the build's name picks the pauses.
int entry(platform::machine& m);

}  // namespace kochdraw
