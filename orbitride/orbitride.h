#pragma once
// orbitride: follows the orbit of Z = Z^2 + C for a point C that the user types, over dotted axes
// and the outline of the Mandelbrot set, and says whether the orbit stayed or flew off.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/convert.h"
#include "platform/machine.h"

namespace orbitride {

// ---- the orbit, apart from the screen ----

// Results formed in double are stored in single precision through the platform's guarded rounding.
using platform::single;

// A complex number, single precision like every real of the program.
struct complex_point {
  float re, im;
};

// A pixel position, single precision; far outside the screen or infinite for huge orbit values.
struct pixel_point {
  float x, y;
};

// One step of the orbit: Z^2 + C, each part formed in double and stored in single precision.
complex_point orbit_step(complex_point z, complex_point c);

// The pixel of u + i v: x = 320 + scale u, y = 175 - scale v.
pixel_point pixel_of(complex_point z, float scale);

// The two flight tests, in the order of a step: the new pixel beyond x or y 999 (before anything is
// drawn for the step), then the new value beyond 2000 in either part.
bool flies_off_screen(pixel_point p);
bool flies_off(complex_point z);

// What a whole orbit of C gives with no key pressed: the count the program reports and whether C
// counts as inside the set. A first step already caught reports 0.
struct orbit_outcome {
  int iterations;
  bool in_set;
};
orbit_outcome follow_orbit(complex_point c, int max_iterations, float scale = 200);

// The count shown at the end of an orbit, from the steps completed; never below 0.
int reported_iterations(int completed_steps);

class orbitride {
 public:
  explicit orbitride(platform::machine& m);
  // The program's main loop; ends only from the title screen, by starting "menu.exe".
  int run_orbitride();

 private:
  // ---- the orbits ----
  void place_prompt();  // the next prompt row; the fifth point clears the screen first
  bool read_point();    // false when "T" was typed at a prompt
  std::string ask(int row, std::string_view prompt);  // one prompt's answer, upper-cased
  bool take_command(const std::string& answer);       // I, D and L, which any prompt takes
  void mark_zero();                                   // "0     " over an answer worth 0
  void ride_orbit();
  void draw_start_cross(pixel_point p);
  // A row of the numbers: the orbit's C, the value's number n (Z = C is the first) and Z with its
  // squared modulus, formed in double and stored in single precision.
  void note_orbit_value(complex_point c, int n, complex_point z);
  void advance_spinner();
  void slow_down();  // delay_steps_ passes of the idle count
  void change_max_iterations(const std::string& key);
  void toggle_trace_lines();
  void show_running_count(std::int16_t count);

  // ---- the orbit screen ----
  void draw_orbit_screen();
  void show_max_iterations();
  void show_lines_state();

  // ---- the title screen ----
  std::string show_title();
  std::string wait_for_key();
  void ask_slow_down();

  platform::machine& m_;

  // Program-wide state; every real is single precision.
  float c_re_ = 0, c_im_ = 0;
  std::int16_t max_iterations_ = 4000;
  float trace_lines_ = 1;  // +1 red trace lines on, -1 off
  float scale_ = 200;      // pixels per unit of the complex plane
  float slow_down_amount_ = 0;
  float delay_steps_ = 0;  // idle counting passes after every orbit step
  float list_row_ = 1;     // where the next point is asked for
  float in_set_ = 1;
  std::int16_t step_ = 0;
  std::int16_t shown_steps_ = 0;
  std::int16_t spinner_index_ = 0;
  bool title_form_ = false;  // which cue wait_for_key shows: the title's or the full list's
};

// The entry point of the orbitride build.
int entry(platform::machine& m);

}  // namespace orbitride
