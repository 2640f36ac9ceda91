#pragma once
// mm: the Mandelbrot map. The set drawn on the whole graphics screen, coloured by escape count,
// with a zoom box to go deeper, a history of the views, a typed maximum of iterations and two
// pages that explain what the colours mean and where to look.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/machine.h"

namespace mm {

// ---- the model, apart from the screen ----

// A view of the complex plane: the point at the middle of the screen and the width the screen's
// 640 pixels cover. The height follows from the width (view_height).
struct view {
  double centre_x, centre_y, width;
  bool operator==(const view&) const = default;
};

// The whole set, with room round it: x from -2.5 to 1, y from -1.3125 to 1.3125.
inline constexpr view whole_set{-0.75, 0.0, 3.5};

// Below this width neighbouring pixels no longer have numbers of their own in double precision.
inline constexpr double smallest_width = whole_set.width * 1e-13;

// The screen is shown at 4:3, so a pixel is pixel_aspect as wide as it is high on the glass; the
// height that keeps the picture unstretched is width x (350 / 640) / pixel_aspect, which is 3/4
// of the width.
double view_height(double width);

// The point of the plane at the middle of a screen pixel (x 0..639, y 0..349).
struct point {
  double x, y;
};
point pixel_point(const view& v, int x, int y);

// The step at which z -> z^2 + c, started at z = 0, first lies farther than 2 from 0 (|z|^2 > 4),
// from 1 to max_iterations; 0 when it has not escaped after max_iterations steps (inside).
int escape_count(double cx, double cy, int max_iterations);

// The colour of an escape count: 0 (black) inside, else fifteen colours in turn round the colour
// circle: blue, light blue, cyan, light cyan, green, light green, yellow, white, light grey,
// brown, red, light red, light magenta, magenta, dark grey for the counts 1 to 15; 16 is blue
// again.
int band_colour(int count);

// The colours of one screen row of the view, pixel by pixel.
void compute_row(const view& v, int y, int max_iterations, std::span<std::uint8_t, 640> colours);

// ---- the zoom box ----

// The box sizes, as how many times the zoom magnifies: the box covers 1/factor of the screen's
// width and height.
inline constexpr std::array<int, 9> zoom_factors = {2, 3, 4, 6, 8, 12, 16, 24, 32};
int box_width(int size);   // in pixels, for a size index into zoom_factors
int box_height(int size);  // in pixels

// A box on the screen: its top-left pixel and its size index.
struct zoom_box {
  int left, top, size;
};

// The view that the box covers in v: its middle, and the width divided by the box's factor.
view zoomed(const view& v, const zoom_box& box);

// The typed maximum of iterations: a whole number in this range.
inline constexpr int fewest_iterations = 16;
inline constexpr int most_iterations = 32000;

class mm {
 public:
  explicit mm(platform::machine& m);
  int run();  // title, the map, the explanation; ends through the credits by starting the menu

 private:
  // ---- the title screen and the explanation ----
  std::string show_title();  // returns Enter, "E", "Q" or Esc
  void show_legend_key(int row, int column, const std::string& key, const std::string& text);
  void show_explanation();
  void show_page_footer(int page);

  // ---- the map ----
  void explore();                           // returns when the student leaves (Q or Esc)
  bool handle_key(const std::string& key);  // false: leave the map
  void new_picture();                       // the view changed: draw it again from the top
  void draw_row(int y);                     // computes, shows and keeps one row
  void repaint_rows(int y1, int y2);        // from the kept picture, with the box over it
  void show_map_again();                    // after the explanation pages
  bool covered(int y) const;                // under the status line or a message
  int lowest_box_row() const;               // the box stays above the status line

  // ---- the zoom box ----
  void draw_box_row(int y, bool box_on);  // the box's pixels on row y, or the picture under them
  void show_box(bool box_on);
  void move_box(int dx, int dy);
  void resize_box(int step);
  void place_box(double centre_px_x, double centre_px_y);  // middle of the box, in pixels
  void place_box_on(const view& v);  // round where the view lies in the current one

  // ---- views and iterations ----
  void zoom_in();
  void go_back();
  void go_home();
  void leave_view(const view& next);  // keeps the current view in the history
  void ask_iterations();

  // ---- the bottom line ----
  void show_status();
  void restore_bottom();  // the status line, or the picture under the message
  void show_message(const std::string& text, float number, const std::string& rest);
  void toggle_status();
  void bell();

  platform::machine& m_;

  // Program-wide state.
  view view_ = whole_set;
  std::vector<view> history_;  // the views before this one, the latest last
  int max_iterations_ = 256;
  zoom_box box_{0, 0, 2};                 // a quarter of the screen's width to start with
  double box_mid_x_ = 0, box_mid_y_ = 0;  // the middle it was given, in pixels
  bool status_on_ = true;
  bool message_shown_ = false;
  int next_row_ = 0;                   // the next row to draw; 350 when the picture is done
  std::vector<std::uint8_t> picture_;  // the colours on the screen, 640 a row, box left out
};

// The entry point of the mm build.
int entry(platform::machine& m);

}  // namespace mm
