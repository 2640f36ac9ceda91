#pragma once
// lorenz: the Lorenz system dx/dt = s(y - x), dy/dt = x(r - z) - y, dz/dt = xy - bz, drawn as it
// is computed. Two runs start 0.00001 apart in x: for a while they draw one curve, then they part,
// and the status line shows their distance growing to the size of the butterfly.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine.h"

namespace lorenz {

// ---- the model, apart from the screen ----

// A point of the system's space.
struct state {
  double x, y, z;
};

// The classic parameters.
inline constexpr double s = 10.0;
inline constexpr double r = 28.0;
inline constexpr double b = 8.0 / 3.0;

// The fixed time step of the integration, and the two starts.
inline constexpr double step_size = 0.005;
inline constexpr state start_1{1.0, 1.0, 1.0};
inline constexpr state start_2{1.00001, 1.0, 1.0};

// dx/dt, dy/dt and dz/dt at a point.
state rates(const state& p);
// One step of the classic fourth-order Runge-Kutta method.
state runge_kutta_step(const state& p, double h = step_size);
// The distance between two points of the space.
double distance(const state& p, const state& q);

// ---- where points are drawn ----

enum class view { x_z, x_y, y_z, x_t, turning };
view next_view(view v);              // x-z, x-y, y-z, x against t, turning 3-D, x-z again
std::string_view view_name(view v);  // "x-z" ... "x-t", "3-D", as the status line shows it

// The picture: the viewport's inside in screen pixels, and what x against t shows at once.
inline constexpr int picture_left = 1, picture_top = 15, picture_right = 638, picture_bottom = 334;
inline constexpr int picture_width = picture_right - picture_left + 1;
inline constexpr int picture_height = picture_bottom - picture_top + 1;
inline constexpr std::int64_t steps_per_window = 8000;  // 40 units of time across the picture

// A pixel of the picture, relative to its top-left pixel.
struct pixel {
  int x, y;
  bool operator==(const pixel&) const = default;
};

// Where a view puts the points of the space. The projections scale their two axes alike as the
// screen is shown at 4:3, so the butterfly keeps its shape; x against t starts its time axis at
// first_step; the turning view looks from the angle given, a little from above.
class projection {
 public:
  explicit projection(view v, std::int64_t first_step = 0, double angle_degrees = 0);
  pixel of(const state& p, std::int64_t step) const;
  // Where a point lands before it is rounded to a pixel (for the axes and the tests).
  void place(const state& p, std::int64_t step, double& px, double& py) const;
  view shown() const { return view_; }
  std::int64_t first_step() const { return first_step_; }

 private:
  view view_;
  std::int64_t first_step_;
  double cos_turn_ = 1, sin_turn_ = 0;
  double across_ = 1, up_ = 1;          // pixels per unit across and up
  double middle_u_ = 0, middle_v_ = 0;  // the point of the space at the picture's middle
};

// How fast the picture runs at a speed of 1 to 9: steps drawn between two pauses, and the pause.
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
  void page_footer(int page);  // "(n of 3)" and the cue; Space, Enter or Esc turns the page

  // ---- the picture ----
  void run_picture();                         // returns on Q or Esc
  bool handle_key(const std::string& typed);  // false on Q or Esc
  void setup_picture_screen();  // graphics, options bar, frame, the picture so far, status
  void draw_options_bar();
  void draw_pause_label();  // "Pause", or "Proceed" while paused
  void restart();           // both runs back to their starts, time 0
  void take_step();         // both runs one step on, drawn at once
  void redraw_picture();    // the view cleared, its axes, the steps kept, in this view
  void draw_axes();
  void dotted_line(const state& from, std::int64_t from_step, const state& to,
                   std::int64_t to_step);
  void axis_label(const state& at, std::int64_t step, std::string_view text, int dx, int dy);
  void draw_segment(std::int64_t step);  // from step - 1 to step, both runs
  void turn(int frame_ms);               // the turning view's angle moves on with the clock
  void show_status();                    // time, distance, view, speed, legend on row 25

  platform::machine& m_;

  // Both runs and where they are.
  state run_1_ = start_1, run_2_ = start_2;
  history history_;

  // What the picture shows and how.
  view view_ = view::x_z;
  projection projection_{view::x_z};
  bool run_2_on_ = true;
  bool paused_ = false;
  int speed_ = first_speed;
  double angle_ = 0;        // where the turning view has got to, in degrees
  double drawn_angle_ = 0;  // the angle its picture was drawn at
};

// The entry point of the lorenz build.
int entry(platform::machine& m);

}  // namespace lorenz
