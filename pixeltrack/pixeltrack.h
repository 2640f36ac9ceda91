#pragma once
// pixeltrack: a small square grid of the Mandelbrot set, 10 by 10 up to 50 by 50 points. For every
// point Z = Z^2 + C is iterated and its iteration count kept; the work can be watched as rows of
// dots or as a line of numbers for every iteration, and the grid is drawn as a picture, one pixel
// a point, coloured by its count.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/convert.h"
#include "platform/machine.h"

namespace pixeltrack {

// ---- the arithmetic, apart from the screen ----

// Results formed in double are stored in single precision through the platform's guarded rounding.
using platform::single;

// The most iterations a point gets; a point that reaches it counts as inside the set.
inline constexpr std::int16_t max_iterations = 100;

// The new value of Z after one iteration of Z = Z^2 + C and its squared modulus, each formed in
// double and stored in single precision.
struct new_value {
  float xn, yn, hyp2;
};
new_value iterate(float zr, float zi, float cr, float ci);

// Z has left the circle of radius 2: its squared modulus is more than 4 (exactly 4 goes on), or
// is no finite number at all.
bool escaped(float hyp2);

// Compares the squared modulus of iterations 1 and 3, 4 and 6, 7 and 9, ...: an orbit that
// settles on a fixed point or a cycle of two repeats it exactly.
class repetition_test {
 public:
  // Takes the squared modulus of the latest iteration; true when it repeats.
  bool repeats(float hyp2);

 private:
  int k_ = 0;
  float h_ = 0;
};

// One point's whole iteration with no display: its count (100 inside the set) and its last
// squared modulus.
struct point_result {
  std::int16_t count;
  float hyp2;
};
point_result point_count(float cr, float ci);

// The real or imaginary part of the grid point at a column or row: index x spacing + corner, so
// the grid starts one spacing inside the corner.
float grid_coordinate(int index, float spacing, float corner);

// The colour of a count in the picture: 0 inside the set (100) and for a point never computed,
// else the nearest of count / 6 + 0.5, at most 15.
int count_colour(std::int16_t count);

// The picture's offsets for the grid size of the first picture: (350 - N) / 2 + 145 across,
// (350 - N) / 2 down.
std::int16_t picture_x_offset_for(std::int16_t points);
std::int16_t picture_y_offset_for(std::int16_t points);

// A Points answer as a grid size: above max_points it stands for max_points + 1, then the
// nearest whole number, halves to even, kept within 16 bits.
std::int16_t points_of(float value, std::int16_t max_points);

// A field of the input form: its prompt's place, the hint on the row above it, and the longest
// answer it takes (as wide as what goes over the answer when its default is taken).
struct form_field {
  int row, column;
  const char* hint;
  const char* prompt;
  std::size_t longest;
};

class pixeltrack {
 public:
  explicit pixeltrack(platform::machine& m);
  // Title, then pass after pass of input, computation and picture; ends by starting the menu.
  int run_pixeltrack();

 private:
  // ---- the input form ----
  void show_title();
  void show_input_screen();
  void read_parameters();
  // The hint above the prompt, the prompt and the answer in upper case.
  std::string ask(const form_field& f);
  // The default where the answer was typed, over the whole width of the answer.
  void show_default(const form_field& f, std::string_view text);

  // ---- the computation and its displays ----
  void choose_display();
  void show_dots();
  void show_numbers();
  // Iterates the grid point of row r, column c with the chosen display's output and stores its
  // count; false when Esc ended the display first.
  bool iterate_point(int r, int c);
  void print_trace_line(int r, int c, float zr, float zi);
  bool numbers_key();       // the one poll after an iteration of the numbers display
  bool wait_for_any_key();  // a pause, or the wait after a point; false after Esc

  // ---- the picture ----
  void draw_grid_picture();

  platform::machine& m_;

  // Program-wide state; every real is single precision.
  float x_corner_ = 0, y_corner_ = 0, side_ = 0;
  std::int16_t points_ = 0;
  std::int16_t max_points_ = 50;
  float spacing_ = 0;
  std::array<std::array<std::int16_t, 51>, 51> counts_{};  // [row][column], 1..N used
  std::int16_t iteration_count_ = 0;
  float hyp2_ = 0;
  std::int16_t picture_x_offset_ = 0, picture_y_offset_ = 0;
  int picture_mode_ = platform::graphics_mode;
  std::string display_choice_;
  bool quit_ = false;        // Q typed at a prompt
  bool continuous_ = false;  // the numbers display no longer stops

  // The texts of the displays, set up at every pass.
  std::string trace_format_, escape_key_, space_key_;
};

// The entry point of the pixeltrack build.
int entry(platform::machine& m);

}  // namespace pixeltrack
