#pragma once
// hilbert: the curve that fills a square. Orders 1 to 7 of the Hilbert curve are drawn segment
// by segment in a square, each order made of four turned copies of the order before, with the
// figures of every order (its segments, their length, the curve's length) and three pages that
// explain a line which, in the limit, passes through every point of the square.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/machine.h"

namespace hilbert {

// ---- the model, apart from the screen ----

inline constexpr int max_order = 7;

// A cell of the 2^n x 2^n grid of order n: x counts from the left, y from the bottom, from 0.
struct cell {
  int x, y;
  friend bool operator==(const cell&, const cell&) = default;
};

// The 4^n cells of order n (0 to max_order) in the order the curve visits them, from the lower
// left corner to the lower right one. Order 0 is the one cell of a 1 x 1 grid.
std::vector<cell> curve_cells(int order);

// Which of the four copies of the order before the point at `index` of order n lies in:
// 0 lower left, 1 upper left, 2 upper right, 3 lower right.
int quarter_of(std::size_t index, int order);

// What the status line says of an order.
struct figures {
  long long segments;     // 4^n - 1
  long long cells;        // 4^n
  int side;               // 2^n cells along a side; one segment is 1/side of the side
  double segment_length;  // in sides
  double length;          // the whole curve, in sides: (4^n - 1) / 2^n
};
figures figures_of(int order);

// The two status lines of an order, as the drawing screen shows them under the square.
std::string status_line(int order);  // "Order 3:  63 segments, each 1/8 of the side, ..."
std::string grid_line(int order);    // the grid it visits, and the length of the order before
std::string copies_line(int order);  // the same order seen as four copies joined by 3 segments

// A pixel of the screen.
struct pixel {
  int x, y;
  friend bool operator==(const pixel&, const pixel&) = default;
};

// The square on the screen: 384 pixels across and 280 down, which is square on the 4:3 glass
// (280 = 384 x pixel_aspect). Its outline runs through these pixels.
inline constexpr int square_left = 128, square_right = 512;
inline constexpr int square_top = 27, square_bottom = 307;

// Where the centre of a cell of order n lies on the screen (halves away from zero).
pixel screen_point(cell c, int order);

// The curve of order n as the screen points its segments join.
std::vector<pixel> screen_points(int order);

// The pause after each segment of order n at a speed of 1 (slowest) to 9 (no pause): at speed 5
// an order takes n + 1 seconds, and each step of speed halves or doubles that.
inline constexpr int slowest_speed = 1, fastest_speed = 9, first_speed = 5;
std::int64_t segment_pause_us(int order, int speed);

class hilbert {
 public:
  explicit hilbert(platform::machine& m);
  int run();  // title, drawing, explanation; ends through the credits by starting the menu

 private:
  // ---- title screen ----
  void show_title_screen();  // leaves Enter, E, Q or Esc in key_

  // ---- drawing screen ----
  void drawing();  // the orders one after another until Esc or Q
  void setup_drawing_screen();
  void draw_header();
  void draw_legend();
  void show_clear_choice();
  void show_copies_choice();
  void show_speed();
  void show_status();
  void start_pass(bool clear);
  void clear_square();
  void draw_quarter_lines();
  std::string draw_order();    // "" when the whole order is drawn, else the key that stopped it
  std::string drawing_key();   // acts on a key typed while drawing; returns one that stops it
  bool pause_after_segment();  // false when a key ended the pause early
  void show_count(long long drawn, long long segments);
  std::string wait_command();           // the cue, until Enter, R, E, C, Q or Esc
  bool adjust(const std::string& key);  // F, S, Y and N; true when the key was one of them
  int segment_colour(std::size_t to) const;
  // Point k of the order being drawn as a row of the numbers (k = 0 is where the curve starts).
  void note_point(const std::vector<cell>& cells, const std::vector<pixel>& points, std::size_t k);

  // ---- explanation ----
  void explain();

  platform::machine& m_;

  // Program-wide state, for the whole run.
  int order_ = 1;            // the order on show, 1 to 7
  char clear_choice_ = 'Y';  // "Y": each order on a cleared square; "N": over the ones before
  bool copies_ = false;      // each order drawn as four coloured copies of the order before
  int speed_ = first_speed;
  bool hurry_ = false;  // Enter while drawing: the rest of the order without pauses
  std::string key_;
};

// The entry point of the hilbert build.
int entry(platform::machine& m);

}  // namespace hilbert
