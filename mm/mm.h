#pragma once
// mm: the Mandelbrot map. The set drawn on the whole graphics screen, coloured by escape count,
// with a zoom box to go deeper, a history of the views, a typed maximum of iterations and two
// pages that explain what the colours mean and where to look; places to type, keep and hand out,
// iterations that follow the depth, colour bands, the Julia set and the orbit of a point, the
// mouse, and every core computing rows.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine.h"
#include "platform/row_pool.h"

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

// The colours of one screen row of the view, pixel by pixel, by the plain loop: the picture the
// fast way must give to the pixel.
void compute_row(const view& v, int y, int max_iterations, std::span<std::uint8_t, 640> colours);

// ---- the fast way ----

// What one pixel shows: its escape count (0 inside) and its fractional count, which grows
// smoothly across the bands (for the smooth colours; 0 inside).
struct escape {
  int count;
  float fraction;
};

// The steps taken after the escape for the fractional count.
inline constexpr int smooth_steps = 3;

// True for the points of the main cardioid and of the period-2 bulb, which never escape.
bool in_main_cardioid_or_bulb(double cx, double cy);
// The count escape_count gives, found faster: the cardioid and the bulb take no step, and an orbit
// back exactly at a value it had is inside at once.
escape map_escape(double cx, double cy, int max_iterations);
// The Julia set of c: z starts at the point and c stays; the count as for the map.
escape julia_escape(double zx, double zy, double cx, double cy, int max_iterations);

// What a picture is of: the map, or the Julia set of c; its view and maximum of iterations.
struct subject {
  view where;
  int iterations;
  bool julia = false;
  point c{0, 0};
};
// When `stop` is given and turns true, the row ends where it is (the rest of it is left as it was).
void compute_row(const subject& s, int y, std::span<escape, 640> row,
                 const std::atomic<bool>* stop = nullptr);

// The Julia set's view: the square of side 4 round 0 across, 3 high.
inline constexpr view julia_view{0.0, 0.0, 4.0};

// ---- colours ----

// How counts become colours: bands `band_width` counts wide (1, 2, 4, 8 or 16), or smooth (the
// logarithm of the fractional count); the fifteen colours turned on by `turn` steps.
struct colouring {
  int band_width = 1;
  bool smooth = false;
  int turn = 0;
};
inline constexpr std::array<int, 5> band_widths = {1, 2, 4, 8, 16};
inline constexpr double smooth_bands_per_doubling = 15;
inline constexpr double turn_steps_per_second = 15;
// The colour of a pixel; colouring{} gives band_colour(count), today's map.
int pixel_colour(const escape& e, const colouring& c);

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

// The maximum that follows the depth: 256 for the whole set, growing with the square of the
// number of powers of ten the view is narrower by: 256 (1 + auto_growth d^2).
inline constexpr double auto_growth = 0.25;
int auto_iterations(double width);

// ---- orbits ----

// The orbit of c from z = 0: z1 = c, z2, ... up to `steps` points, ending with the first that lies
// farther than 2 from 0.
std::vector<point> orbit(double cx, double cy, int steps);
inline constexpr int orbit_steps = 300;  // the points drawn

// ---- flights ----

// A flight shows this many frames a second of the program's clock, frame 0 the view it starts
// from and the last the view it reaches.
inline constexpr int flight_frames_per_second = 25;
inline constexpr int default_flight_seconds = 10;
inline constexpr int shortest_flight = 1;
inline constexpr int longest_flight = 80;
inline constexpr double tour_rest_seconds = 2;
// The frames after the first of a flight that lasts `seconds`.
int flight_frames(double seconds);
// The view of a frame: the width shrinks (or grows) geometrically, and the centre moves so that
// the point both views show at the same place on the glass stays there.
view flight_view(const view& from, const view& to, int frame, int frames);

// ---- held-button zooming ----

// A button held this long after it went down starts the zoom; released sooner, it was a click.
inline constexpr double hold_delay_seconds = 0.3;
// The widest view there is, and the farthest its centre lies from 0, as a place may have them.
inline constexpr double largest_width = 10;
inline constexpr double farthest_centre = 10;
// The view `frames` 25ths of a second of holding a button reach from `from`: the width halves
// (in) or doubles each second, down to smallest_width and up to largest_width, and the point
// under the pixel (x, y) stays there (the centre kept within 10 of 0).
view held_view(const view& from, int x, int y, int frames, bool in);

// ---- what the screens say ----

// A coordinate of the status line: the value rounded (halves away from zero) from its exact binary
// value to `decimals` places, with a 0 before the point, right-aligned in 3 + decimals columns. A
// value too wide for `longest` columns (10 and more at the most decimals: only off the map's
// edge, where a double holds fewer places anyway) loses decimals until it fits.
std::string coordinate_text(double value, int decimals, int longest);

// "1st", "2nd", "3rd", "4th", "11th", "12th", "13th", "21st", "101st", "111th" ...
std::string ordinal(long long n);

// ---- places ----

// A place to start from: a view and its maximum of iterations (0: auto), with a name.
struct place {
  view where;
  int iterations = 0;
  std::string name;
};

// A place as a line of text: "X Y WIDTH [ITERATIONS|auto] [name]", the numbers with blanks
// between. The centre lies within 10 of 0, the width from smallest_width to 10, the iterations
// from 16 to 32000. nullopt for anything else.
std::optional<place> parse_place(std::string_view line);
// The line that parse_place reads back to the same place (17 digits, exact).
std::string place_line(const place& p);

// What a places file holds: the places, and the numbers of the lines that are no place. Blank
// lines and lines starting with '#' are neither.
struct places_text {
  std::vector<place> places;
  std::vector<int> bad_lines;
};
places_text read_places(std::string_view text);

// The places the map knows without a file.
std::span<const place> built_in_places();

// The user's places file, as the host keeps it.
inline constexpr std::string_view places_file = "places.txt";

class mm {
 public:
  explicit mm(platform::machine& m);
  ~mm();
  mm(const mm&) = delete;
  mm& operator=(const mm&) = delete;
  // Title, the map, the explanation; ends through the credits by starting the menu. Started with
  // a place ("X Y WIDTH [ITERATIONS]") it opens the map there.
  int run();

 private:
  // ---- the title screen and the explanation ----
  std::string show_title();  // returns Enter, "E", "Q" or Esc
  void show_legend_key(int row, int column, const std::string& key, const std::string& text);
  void show_explanation();
  void show_page_footer(int page);

  // ---- the map ----
  void explore(const std::string& note);    // returns when the student leaves (Q or Esc)
  bool handle_key(const std::string& key);  // false: leave the map
  void handle_mouse(const platform::mouse_event& e);
  bool handle_julia_key(const std::string& key);   // the keys the Julia set answers
  bool handle_colour_key(const std::string& key);  // true when it was one
  void clear_orbit_and_message();                  // they last until the next key or click
  void explain();                                  // the pages, then the map as it was
  void new_picture();                              // the view changed: draw it again from the top
  void start_rows(int from);                       // the pool computes the rows from `from` down
  subject current_subject() const;
  int iterations() const;             // the maximum now: typed, or following the depth
  bool row_ready(int y);              // false when a key or a click came first
  void draw_row(int y);               // waits for one row, shows and keeps it
  void note_row(int y);               // the map's row y as rows of the numbers, pixel by pixel
  void repaint_rows(int y1, int y2);  // from the kept picture, with the box over it
  void recolour();                    // the kept counts in the colours now chosen
  void turn_colours();                // one step of the turning palette
  void show_map_again();              // after the explanation pages
  bool covered(int y) const;          // under the status line or a message
  int lowest_box_row() const;         // the box stays above the status line

  // ---- the zoom box ----
  void draw_box_row(int y, bool box_on);  // the box's pixels on row y, or the picture under them
  void show_box(bool box_on);
  void move_box(int dx, int dy);
  void move_box_up();
  void move_box_down();
  void move_box_left();
  void move_box_right();
  void resize_box(int step);
  void larger_box();
  void smaller_box();
  void place_box(double centre_px_x, double centre_px_y);  // middle of the box, in pixels
  void place_box_on(const view& v);  // round where the view lies in the current one
  point box_centre() const;          // the point of the plane at the box's middle

  // ---- views and iterations ----
  void zoom_in();
  void go_back();
  void go_home();
  void leave_view(const view& next);  // keeps the current view in the history
  void ask_iterations();
  void follow_the_depth();  // back to the automatic maximum
  void open_console();      // rows 24 and 25 as a console of their own
  void close_console();     // the picture and the bottom line back

  // ---- places ----
  void go_to(const place& p);
  void type_place();
  void keep_place();
  void list_places();
  std::vector<place> saved_places(std::vector<int>& bad_lines, std::string& problem);

  // ---- flights and the tour ----
  void fly_in();   // Z: from the view before into the box's view
  void fly_out();  // Shift+Z: back out to the view before
  void shorter_flights();
  void longer_flights();
  void set_flight_seconds(int seconds);
  void tour();  // W: the places, built-in and kept, one after the other
  // False when a key stopped it; `caption` in place of the status line (the tour's place).
  bool fly(const view& from, const view& to, const std::string& caption);
  // False when `stops`, asked whenever input waits while the frame is computed, said so.
  bool show_frame(const view& v, const std::string& caption, bool slow,
                  const std::function<bool()>& stops);
  double clock_seconds();  // the timer, going on past midnight

  // ---- held-button zooming ----
  void hold(const platform::mouse_event& pressed);  // a click whose button is still down
  // Takes a move (true, the pointer's new pixel in x and y) or the release (false); false too,
  // leaving it waiting, for anything else.
  bool take_hold_input(int& x, int& y);

  // ---- the Julia set and the orbit ----
  void show_julia();
  void back_to_map();
  void show_orbit();
  void draw_orbit_over_row(int y);  // the orbit stays over rows drawn after it

  // ---- the bottom line ----
  void show_status();
  void restore_bottom();  // the status line, or the picture under the message
  void show_message(const std::string& text, float number, const std::string& rest);
  void show_message(const std::string& text);
  void toggle_status();
  void bell();

  platform::machine& m_;

  // Program-wide state.
  view view_ = whole_set;
  std::vector<view> history_;  // the views before this one, the latest last
  int max_iterations_ = 256;   // the typed maximum
  bool auto_iterations_ = true;
  colouring colouring_;
  bool turning_ = false;                  // the colours turn, about 15 steps a second
  zoom_box box_{0, 0, 2};                 // a quarter of the screen's width to start with
  double box_mid_x_ = 0, box_mid_y_ = 0;  // the middle it was given, in pixels
  bool status_on_ = true;
  bool message_shown_ = false;
  bool orbit_shown_ = false;
  struct segment {
    double x1, y1, x2, y2;
  };
  std::vector<segment> orbit_lines_;   // the orbit's lines on the screen, clipped, in pixels
  int next_row_ = 0;                   // the next row to draw; 350 when the picture is done
  std::vector<std::uint8_t> picture_;  // the colours on the screen, 640 a row, box left out
  std::vector<escape> counts_;         // what each pixel of the picture showed, 640 a row

  // Flights.
  int flight_seconds_ = default_flight_seconds;
  bool pause_asked_ = false;          // Space came while a frame was computed
  std::vector<escape> frame_counts_;  // the frame computed while the one before shows
  double clock_last_ = 0, clock_turns_ = 0;

  // The Julia set, and the map kept as it was while the Julia set shows.
  bool julia_ = false;
  point julia_c_{0, 0};
  int julia_decimals_ = 3;
  std::vector<std::uint8_t> map_picture_;
  std::vector<escape> map_counts_;
  int map_next_row_ = 0;

  std::unique_ptr<platform::row_pool> pool_;  // computes the rows; declared last, ended first
};

// The entry point of the mm build.
int entry(platform::machine& m);

}  // namespace mm
