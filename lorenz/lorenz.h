#pragma once
// lorenz: the Lorenz system dx/dt = s(y - x), dy/dt = x(r - z) - y, dz/dt = xy - bz, drawn as it
// is computed. Two runs start 0.00001 apart in x: for a while they draw one curve, then they part,
// and the status line shows their distance growing to the size of the butterfly. The distance view
// measures how fast it grows; the numbers page changes what parts.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine.h"

namespace lorenz {

// ---- the model, apart from the screen ----

// A point of the system's space.
struct state {
  double x, y, z;
  bool operator==(const state&) const = default;
};

// The system's three parameters.
struct parameters {
  double s, r, b;
  bool operator==(const parameters&) const = default;
};

// The classic parameters.
inline constexpr double s = 10.0;
inline constexpr double r = 28.0;
inline constexpr double b = 8.0 / 3.0;
inline constexpr parameters classic{s, r, b};

// The fixed time step of the integration, and the two starts.
inline constexpr double step_size = 0.005;
inline constexpr state start_1{1.0, 1.0, 1.0};
inline constexpr state start_2{1.00001, 1.0, 1.0};

// dx/dt, dy/dt and dz/dt at a point.
state rates(const state& p, const parameters& k = classic);
// One step of the classic fourth-order Runge-Kutta method.
state runge_kutta_step(const state& p, double h = step_size, const parameters& k = classic);
// The distance between two points of the space.
double distance(const state& p, const state& q);

// ---- the numbers of the two runs ----

// What the numbers page sets: the second run starts `separation` further in x than the first.
struct settings {
  double separation = 0.00001;
  state start = start_1;
  parameters system = classic;
  double step = step_size;
  bool operator==(const settings&) const = default;
  state second_start() const { return {start.x + separation, start.y, start.z}; }
};

enum class setting { separation, start_x, start_y, start_z, r, s, b, step };
inline constexpr int setting_count = 8;

// A setting's name on the page, its classic value and the values it takes.
struct setting_range {
  std::string_view name;
  double classic, lowest, highest;
};
const setting_range& range_of(setting which);
double value_of(const settings& now, setting which);
// Sets the value if it lies in the setting's range; false (nothing changed) if it does not.
bool set_value(settings& now, setting which, double value);

// The presets of r: from a steady roll through chaos to the periodic windows.
inline constexpr std::array<double, 5> r_presets{10, 24.5, 28, 99.96, 160};

// ---- the growth of the distance ----

// Distances below this are rounding: log10 of the distance is never taken below it.
inline constexpr double distance_floor = 1e-16;
// Below this a distance is mostly the computer's rounding of the runs' numbers (a few hundred
// times the last digit of a number near 10): the line is fitted to larger distances only.
inline constexpr double meaningful_distance = 1e-12;
// The distance view's growing part ends where the distance first reaches this.
inline constexpr double grown_distance = 1;

// A straight line fitted to log10 of the distance against t.
struct growth {
  bool measured = false;  // there is a line: it spans a unit of time or more
  bool growing = false;   // over the growing part (from the lowest distance, a tenfold growth or
                          // more); else over the whole stretch of meaningful distances
  double from_t = 0, to_t = 0;   // the stretch fitted
  double decades_per_unit = 0;   // the slope of the line
  double log_at_from = 0;        // log10 of the distance on the line at from_t
  bool below_precision = false;  // no distance so far reaches meaningful_distance
  bool rounding_after = false;   // the distance fell below meaningful_distance after to_t
  bool same_numbers = false;     // the runs became the very same numbers: a distance of 0
  double same_from_t = 0;        // from when (they stay the same ever after)
  double rate() const;           // the growth rate per unit of time: the slope times ln 10
  bool operator==(const growth&) const = default;
  double doubling_time() const;  // ln 2 / rate: the time the distance takes to double (or halve)
};

// The fit over log10 of the distances of steps 0, 1, 2, ... of step h (minus infinity for a
// distance of 0, which lasts: runs that are the same numbers stay so). Of the distances up to the
// first that reaches grown_distance (or the latest), the latest unbroken stretch of meaningful ones
// is fitted: its growing part runs from its lowest distance to its end.
growth fit_growth(std::span<const double> log_distances, double h);
double log_distance(double d);  // log10 of the distance, floored at distance_floor

// The time as the status line shows it: ten characters, for any time a run can reach.
std::string time_text(double t);

// ---- where points are drawn ----

enum class view { x_z, x_y, y_z, x_t, turning, distance };
view next_view(view v);              // x-z, x-y, y-z, x against t, turning 3-D, distance, x-z
std::string_view view_name(view v);  // "x-z" ... "x-t", "3-D", "d-t", as the status line shows it

// The picture: the viewport's inside in screen pixels, and what x against t shows at once.
inline constexpr int picture_left = 1, picture_top = 15, picture_right = 638, picture_bottom = 334;
inline constexpr int picture_width = picture_right - picture_left + 1;
inline constexpr int picture_height = picture_bottom - picture_top + 1;
inline constexpr double x_t_units = 40;                 // units of time across x against t
inline constexpr double distance_units = 60;            // and across the distance view
inline constexpr std::int64_t steps_per_window = 8000;  // x against t at the classic step
// The distance view: log10 of the distance from 3 at the top of its plot to -16 at its bottom.
inline constexpr double highest_log = 3, lowest_log = -16;
inline constexpr int distance_plot_top = 4, distance_plot_bottom = 262;

// A pixel of the picture, relative to its top-left pixel.
struct pixel {
  int x, y;
  bool operator==(const pixel&) const = default;
};

// How a view looks at the space: the turning view's angle and tilt, the size of what it shows
// (1 for the classic butterfly, larger for a larger r) and the step, for the time axes.
struct outlook {
  double angle_degrees = 0;
  double tilt_degrees = 15;
  double scale = 1;
  double step = step_size;
};

// Where a view puts the points of the space. The projections scale their two axes alike as the
// screen is shown at 4:3, so the butterfly keeps its shape; x against t starts its time axis at
// first_step; the turning view looks from the angle given, a little from above. The distance view
// takes log10 of the distance in the point's x.
class projection {
 public:
  explicit projection(view v, std::int64_t first_step = 0, double angle_degrees = 0);
  projection(view v, std::int64_t first_step, const outlook& look);
  pixel of(const state& p, std::int64_t step) const;
  // Where a point lands before it is rounded to a pixel (for the axes and the tests).
  void place(const state& p, std::int64_t step, double& px, double& py) const;
  view shown() const { return view_; }
  std::int64_t first_step() const { return first_step_; }

 private:
  view view_;
  std::int64_t first_step_;
  double cos_turn_ = 1, sin_turn_ = 0, cos_tilt_ = 1, sin_tilt_ = 0;
  double across_ = 1, up_ = 1;          // pixels per unit across and up
  double middle_u_ = 0, middle_v_ = 0;  // the point of the space at the picture's middle
  double middle_z_ = 25;                // the height the turning view turns round
};

// The pixels a text covers in the picture, relative to its top-left pixel, both corners included.
struct text_box {
  int left, top, right, bottom;
  bool operator==(const text_box&) const = default;
};
// A text of the small font whose top-left pixel is at (x, y).
text_box box_of(int x, int y, std::string_view text);
// Texts keep this many clear pixels between them.
inline constexpr int text_gap = 2;
// Where a label goes: where it is wanted if that lies inside the picture and no taken box comes
// within text_gap pixels of it, else at the nearest place inside the picture that is so.
text_box place_label(const text_box& wanted, std::span<const text_box> taken);

// The size a view gives the butterfly of r: 1 up to the classic r, growing with it above.
double scale_for(double r);

// How fast the picture runs at a speed of 1 to 9: steps drawn between two pauses at the classic
// step, and the pause. A finer step takes more steps for the same time.
struct pace {
  int steps_per_frame;
  int frame_ms;
};
pace pace_of(int speed);
inline constexpr int slowest = 1, fastest = 9, first_speed = 4;

// The steps computed so far, both runs, the latest `capacity` of them.
class history {
 public:
  explicit history(std::size_t capacity);
  void clear(const state& first_1, const state& first_2);  // step 0
  void add(const state& run_1, const state& run_2);        // the next step
  std::int64_t last_step() const { return last_; }
  std::int64_t first_kept() const;  // the oldest step still held
  const state& run_1(std::int64_t step) const { return runs_[slot(step)].one; }
  const state& run_2(std::int64_t step) const { return runs_[slot(step)].two; }

 private:
  struct pair {
    state one, two;
  };
  std::size_t slot(std::int64_t step) const;
  std::vector<pair> runs_;
  std::int64_t last_ = 0;
};

class lorenz {
 public:
  explicit lorenz(platform::machine& m);
  int run();  // title, picture, explanation; ends by starting the menu

 private:
  // ---- the title screen and the explanation ----
  std::string show_title_screen();  // Enter, E, Q or Esc, in upper case
  void show_explanation();
  void page_footer(int page);  // "(n of 4)" and the cue; Space, Enter or Esc turns the page

  // ---- the numbers page ----
  void show_numbers_page();  // returns on Esc or N; changed values start the runs again
  void draw_numbers_page(int chosen, std::string_view message, int message_colour);
  std::string type_value(setting which);  // what the page says after the typing

  // ---- the picture ----
  void run_picture();                         // returns on Q or Esc
  bool handle_key(const std::string& typed);  // false on Q or Esc
  bool turn_by_hand(std::uint8_t scan);       // the arrows in the turning view
  void setup_picture_screen();  // graphics, options bar, frame, the picture so far, status
  void draw_options_bar();
  void draw_pause_label();         // "Pause", or "Proceed" while paused
  void restart();                  // both runs back to their starts, time 0
  void take_step();                // both runs one step on, drawn at once
  void note_step(std::int64_t n);  // the runs at step n as a row of the numbers
  void redraw_picture();           // the view cleared, its axes, the steps kept, in this view
  projection projection_for(std::int64_t first_step) const;
  std::int64_t window_steps() const;  // the steps across x against t or the distance view
  void draw_axes();
  void draw_distance_axes();
  void dotted_line(const state& from, std::int64_t from_step, const state& to,
                   std::int64_t to_step);
  // The text centred on the point's place, moved by (dx, dy) and then clear of what is taken,
  // which it joins.
  void axis_label(const state& at, std::int64_t step, std::string_view text, int dx, int dy,
                  std::vector<text_box>& taken);
  void draw_segment(std::int64_t step, int age_band = 0);   // from step - 1 to step, both runs
  state shown_point(std::int64_t step, bool second) const;  // what the view draws of a run
  void turn(int frame_ms);   // the turning view's angle moves on with the clock
  void show_status();        // time, distance, view, speed, legend on row 25
  void show_growth();        // the distance view's fitted line and what it says
  void show_turning_hint();  // the turning view's keys, in a corner
  std::string_view turning_hint() const;
  void hide_markers();  // the pixels under the markers back
  void show_markers();  // bright marks at the runs' heads

  platform::machine& m_;

  // The numbers both runs follow, both runs and where they are.
  settings numbers_;
  state run_1_ = start_1, run_2_ = start_2;
  history history_;
  std::vector<double> log_distances_;  // log10 of the distance at each step (minus infinity
                                       // where it is 0), over the first distance_units of time

  // What the picture shows and how.
  view view_ = view::x_z;
  projection projection_{view::x_z};
  bool run_2_on_ = true;
  bool paused_ = false;
  bool trail_ = false;  // older parts fade and go, so the picture never fills up
  int speed_ = first_speed;
  double owed_steps_ = 0;   // the part of a step a frame could not take at a fine step
  double angle_ = 0;        // where the turning view has got to, in degrees
  double tilt_ = 15;        // how far from above it looks, in degrees
  bool turning_ = true;     // it turns by itself (the arrows stop it)
  double drawn_angle_ = 0;  // the angle its picture was drawn at
  growth shown_fit_;        // the line the distance view shows

  // The markers at the runs' heads and what they cover.
  struct marker {
    bool shown = false;
    int x = 0, y = 0;
    std::array<int, 15> under{};
  };
  std::array<marker, 2> markers_;
};

// The entry point of the lorenz build.
int entry(platform::machine& m);

}  // namespace lorenz
