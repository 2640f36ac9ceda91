#include "lorenz/lorenz.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "platform/convert.h"
#include "shared/pages.h"
#include "shared/screens.h"

namespace lorenz {

using platform::graphics_mode;
using platform::stay;
using platform::text_mode;
using platform::keys::enter_key;
using platform::keys::escape_key;
using shared::text_line;
namespace colour = platform::colour;

namespace {

// The colours of the picture: each run its own, white where both draw the same pixels.
constexpr int run_1_colour = colour::yellow;
constexpr int run_2_colour = colour::light_cyan;
constexpr int both_colour = colour::white;
// Also the legend's colour for the second run while it is hidden.
constexpr int axis_colour = colour::dark_grey;
constexpr int label_colour = colour::light_grey;
constexpr int border_colour = colour::brown;

// The turning view: a turn a minute, a redraw when it has moved half a degree, seen from a
// little above.
constexpr double turn_degrees_per_second = 6;
constexpr double redraw_degrees = 0.5;
constexpr double tilt_degrees = 15;
constexpr std::int64_t turning_trail = 4096;  // the latest steps it shows, so redraws stay quick

// Enough steps for a full picture after a change of view: over 160 units of time.
constexpr std::size_t kept_steps = 32768;

constexpr double radians(double degrees) { return degrees * std::numbers::pi / 180; }

// A real of the status line as single precision, for the platform's seven-digit form.
float as_float(double v) {
  // Converting a double beyond the range of float is undefined, so infinities and huge values are
  // held at 1E30. clamp would let NaN through, so it is turned into 0 first.
  if (std::isnan(v)) return 0;
  return static_cast<float>(std::clamp(v, -1e30, 1e30));
}

// A text padded with spaces to a width, so a shorter value covers a longer one.
std::string padded(std::string text, std::size_t width) {
  // A text already wider than the field is left whole, not cut.
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

const text_line title_lines[] = {
    {8, 7, 7, "This program follows the three equations of a fluid layer heated from"},
    {9, 5, 7, "below,  dx/dt = s(y - x),  dy/dt = x(r - z) - y,  dz/dt = xy - bz,  with"},
    {10, 5, 7, "s = 10, r = 28 and b = 8/3.  Two runs start 0.00001 apart in x: for a"},
    {11, 5, 7, "while they draw one curve, then they part, and the distance between"},
    {12, 5, 7, "them grows to the size of the butterfly that both of them trace."},
    {15, 6, 7, "Options..."},
    {16, 6, 7, "V : change the View: x-z, x-y, y-z, x against time, turning 3-D."},
    {17, 6, 7, "P : Pause the drawing, and P again to go on."},
    {18, 6, 7, "F : Faster,   S : Slower."},
    {19, 6, 7, "R : show the second Run, or hide it."},
    {20, 6, 7, "C : Clear the screen and start both runs again from the beginning."},
    {21, 6, 7, "E : go to the pages that Explain the system."},
    {22, 6, 7, "Q : Quit the program (Esc does too)."},
};

// A paragraph's first line starts two columns further right than the rest.
const text_line page_1[] = {
    {2, 28, 11, "A fluid heated from below"},
    {4, 5, 7, "Heat a thin layer of fluid from below and cool it from above. The warm"},
    {5, 3, 7, "fluid at the bottom is lighter and rises, the cool fluid at the top sinks,"},
    {6, 3, 7, "and the layer starts to turn over in rolls, as air does over ground that"},
    {7, 3, 7, "the sun has warmed. Such convection drives much of the weather. The three"},
    {8, 3, 7, "equations below are the simplest model of one roll, a toy model of weather:"},
    {10, 10, 11, "dx/dt = s(y - x)      dy/dt = x(r - z) - y      dz/dt = xy - bz"},
    {12, 5, 7, "x  is how fast the fluid turns over, and which way round (its sign);"},
    {13, 5, 7, "y  is the difference in temperature between the rising and sinking fluid;"},
    {14, 5, 7, "z  is how far the temperature from bottom to top is from an even slope."},
    {16, 5, 7, "s = 10   compares the fluid's stickiness with how fast heat spreads in it;"},
    {17, 5, 7, "r = 28   says how strongly the layer is heated: from 1 on, the fluid rolls;"},
    {18, 5, 7, "b = 8/3  belongs to the shape of the rolls."},
    {20, 5, 7, "The program moves both runs on in steps of 0.005 units of time, with the"},
    {21, 3, 7, "classic fourth-order Runge-Kutta method in double precision, and draws every"},
    {22, 3, 7, "step as it is computed: a line from the point before to the new point."},
};

// The tenfold growth in two and a half units is ln 10 divided by a rate of about 0.9, which makes
// 2.56.
const text_line page_2[] = {
    {2, 25, 11, "Deterministic, yet unpredictable"},
    {4, 5, 7, "Nothing in these equations is left to chance: the same start gives the"},
    {5, 3, 7, "same path, step for step, every time. The system is deterministic. And yet"},
    {6, 3, 7, "its future cannot be foretold for long, because it shows"},
    {8, 19, 11, "Sensitive dependence on initial conditions."},
    {10, 5, 7, "The two runs of this program start 0.00001 apart in x, far closer than any"},
    {11, 3, 7, "measurement could ever tell. For a while they draw one curve, in white."},
    {12, 3, 7, "The tiny difference grows, on average ten times over in every two and a"},
    {13, 3, 7, "half units of time, until the runs part, yellow and cyan, and go their"},
    {14, 3, 7, "own ways. Soon they have nothing in common but the butterfly they move on."},
    {15, 3, 7, "The status line shows the distance between them growing from 1E-05 to the"},
    {16, 3, 7, "size of the butterfly; the view of x against time shows the parting best."},
    {18, 5, 7, "A meteorologist who ran such a model on an early computer once wanted to"},
    {19, 3, 7, "see part of a run again, and restarted it half way from a printout whose"},
    {20, 3, 7, "numbers were rounded to three decimals. The new run followed the old one"},
    {21, 3, 7, "for a while, then drifted away, until it showed completely different"},
    {22, 3, 7, "weather. That is why forecasts hold for days, and never for months."},
};

const text_line page_3[] = {
    {2, 31, 11, "A strange attractor"},
    {4, 5, 7, "Wherever the runs start, they are soon drawn onto the butterfly, and they"},
    {5, 3, 7, "never leave it. A run loops round one wing, the fluid rolling one way, then"},
    {6, 3, 7, "crosses to the other wing, rolling the other way. How many loops it makes"},
    {7, 3, 7, "before it crosses over differs every time, and no simple rule tells."},
    {8, 3, 7, "The middles of the wings, at x = y = 8.49 or -8.49 and z = 27, are steady"},
    {9, 3, 7, "rolls that the fluid never settles into: they push the runs away."},
    {11, 5, 7, "Yet a run never repeats itself. Were it ever to come back to a point it had"},
    {12, 3, 7, "passed, it would go round the same loop for ever after. Instead it winds"},
    {13, 3, 7, "on and on within a bounded space, over sheets that lie closer and closer"},
    {14, 3, 7, "together, and never crosses its own path. A set that draws every path to"},
    {15, 3, 7, "itself, while the paths on it never repeat and part from each other, is"},
    {16, 3, 7, "called a"},
    {18, 32, 11, "strange attractor."},
    {20, 5, 7, "Try the views: x-z shows the butterfly; x-y and y-z show it from above and"},
    {21, 3, 7, "from the side; the turning view shows its depth; and x against time shows"},
    {22, 3, 7, "the moment the two runs part."},
};

}  // namespace

// ------------------------------------------------------------------------------ the model

state rates(const state& p) {
  return {s * (p.y - p.x), p.x * (r - p.z) - p.y, p.x * p.y - b * p.z};
}

state runge_kutta_step(const state& p, double h) {
  const auto along = [&p](const state& k, double t) {
    return state{p.x + t * k.x, p.y + t * k.y, p.z + t * k.z};
  };
  const state k1 = rates(p);
  const state k2 = rates(along(k1, h / 2));
  const state k3 = rates(along(k2, h / 2));
  const state k4 = rates(along(k3, h));
  return {p.x + h / 6 * (k1.x + 2 * k2.x + 2 * k3.x + k4.x),
          p.y + h / 6 * (k1.y + 2 * k2.y + 2 * k3.y + k4.y),
          p.z + h / 6 * (k1.z + 2 * k2.z + 2 * k3.z + k4.z)};
}

double distance(const state& p, const state& q) {
  return std::sqrt((p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) +
                   (p.z - q.z) * (p.z - q.z));
}

// ------------------------------------------------------------------------------ views

view next_view(view v) {
  switch (v) {
    case view::x_z:
      return view::x_y;
    case view::x_y:
      return view::y_z;
    case view::y_z:
      return view::x_t;
    case view::x_t:
      return view::turning;
    case view::turning:
      break;
  }
  return view::x_z;
}

std::string_view view_name(view v) {
  switch (v) {
    case view::x_z:
      return "x-z";
    case view::x_y:
      return "x-y";
    case view::y_z:
      return "y-z";
    case view::x_t:
      return "x-t";
    case view::turning:
      break;
  }
  return "3-D";
}

projection::projection(view v, std::int64_t first_step, double angle_degrees)
    : view_(v), first_step_(first_step) {
  if (v == view::x_t) {
    across_ = (picture_width - 1) / static_cast<double>(steps_per_window);
    up_ = (picture_height - 1) / 44.0;  // x from -22 to 22
    return;
  }
  // The ranges of the space each view shows: the butterfly with a little room round it.
  double u_low = -20, u_high = 20, v_low = -2, v_high = 50;
  if (v == view::x_y) {
    v_low = -28;
    v_high = 28;
  } else if (v == view::y_z) {
    u_low = -28;
    u_high = 28;
  } else if (v == view::turning) {
    u_low = -32;
    u_high = 32;
    v_low = -26;
    v_high = 27;
    cos_turn_ = std::cos(radians(angle_degrees));
    sin_turn_ = std::sin(radians(angle_degrees));
  }
  // The same length across and up as the screen is shown at 4:3: the height decides, unless the
  // width is too small for it.
  up_ = picture_height / (v_high - v_low);
  across_ = up_ / platform::machine::pixel_aspect;
  if ((u_high - u_low) * across_ > picture_width) {
    across_ = picture_width / (u_high - u_low);
    up_ = across_ * platform::machine::pixel_aspect;
  }
  middle_u_ = (u_low + u_high) / 2;
  middle_v_ = (v_low + v_high) / 2;
}

void projection::place(const state& p, std::int64_t step, double& px, double& py) const {
  double u = 0, v = 0;
  switch (view_) {
    case view::x_z:
      u = p.x;
      v = p.z;
      break;
    case view::x_y:
      u = p.x;
      v = p.y;
      break;
    case view::y_z:
      u = p.y;
      v = p.z;
      break;
    case view::x_t:
      px = static_cast<double>(step - first_step_) * across_;
      py = (picture_height - 1) / 2.0 - p.x * up_;
      return;
    case view::turning: {
      // Turned about the z axis, then tipped so that the far side shows a little higher.
      u = p.x * cos_turn_ - p.y * sin_turn_;
      const double depth = p.x * sin_turn_ + p.y * cos_turn_;
      v = (p.z - 25) * std::cos(radians(tilt_degrees)) + depth * std::sin(radians(tilt_degrees));
      break;
    }
  }
  px = (picture_width - 1) / 2.0 + (u - middle_u_) * across_;
  py = (picture_height - 1) / 2.0 - (v - middle_v_) * up_;
}

pixel projection::of(const state& p, std::int64_t step) const {
  double px = 0, py = 0;
  place(p, step, px, py);
  pixel out{0, 0};
  // A point that is not a number is drawn nowhere: far outside the picture.
  if (!platform::to_pixel(px, out.x)) out.x = -static_cast<int>(platform::pixel_limit);
  if (!platform::to_pixel(py, out.y)) out.y = -static_cast<int>(platform::pixel_limit);
  return out;
}

pace pace_of(int speed) {
  // Each speed twice the one below: from 25 steps a second (1/8 of a unit of time) to 6400.
  constexpr pace paces[] = {{1, 40},  {1, 20},  {2, 20},  {4, 20},  {8, 20},
                            {16, 20}, {32, 20}, {64, 20}, {128, 20}};
  // Speed 3 takes the third row, 2 steps in 20 ms or 100 a second. The limits slowest and fastest
  // must stay within the nine rows of the table.
  return paces[std::clamp(speed, slowest, fastest) - 1];
}

// ------------------------------------------------------------------------------ history

history::history(std::size_t capacity) : runs_(std::max<std::size_t>(capacity, 2)) {}

// The buffer itself is not wiped. With last_ at 0, first_kept is 0 as well, so the entries of the
// old run are out of the range that is read.
void history::clear(const state& first_1, const state& first_2) {
  last_ = 0;
  runs_[0] = {first_1, first_2};
}

void history::add(const state& run_1, const state& run_2) {
  ++last_;
  // Once the buffer is full this overwrites the oldest step. The constructor's minimum of two
  // entries keeps the step before the newest readable, which draw_segment needs for its line.
  runs_[slot(last_)] = {run_1, run_2};
}

std::int64_t history::first_kept() const {
  // With 32768 entries and last_ at 40000, the oldest step still held is 40000 - 32768 + 1 = 7233.
  return std::max<std::int64_t>(0, last_ - static_cast<std::int64_t>(runs_.size()) + 1);
}

std::size_t history::slot(std::int64_t step) const {
  // Right for steps from first_kept to last_step alone; the slot of an older step already holds a
  // newer one.
  return static_cast<std::size_t>(step) % runs_.size();
}

// ------------------------------------------------------------------------------ program

int entry(platform::machine& m) { return lorenz(m).run(); }

// restart fills the first entries of history_ and log_distances_, which drawing and the status
// line rely on.
lorenz::lorenz(platform::machine& m) : m_(m), history_(kept_steps) { restart(); }

int lorenz::run() {
  for (;;) {
    const std::string key = show_title_screen();
    // Quitting here and leaving the picture both end in the credits below. After the explanation
    // the title screen is shown again, and Enter starts the picture.
    if (key == "Q" || key == escape_key) break;
    if (key == "E") {
      show_explanation();
      continue;
    }
    run_picture();
    break;
  }
  // The picture leaves the machine in graphics mode, while the credits are text.
  m_.set_screen_mode(text_mode);
  shared::show_credits(m_, shared::credit_lines::with_last_line);
  m_.run_program("menu.exe");
}

// ------------------------------------------------------------------------------ title, explanation

std::string lorenz::show_title_screen() {
  m_.set_screen_mode(text_mode);
  const text_line heading[] = {{4, 30, colour::white, "The LORENZ Attractor"}};
  // Single keys do everything here, so the title screen hides the cursor.
  return shared::title_screen(m_, {.panel_column = 3, .panel_width = 76, .banner_height = 4},
                              heading, title_lines, {enter_key, "E", "Q", escape_key});
}

void lorenz::show_explanation() {
  m_.set_screen_mode(text_mode);
  m_.set_cursor(std::nullopt, std::nullopt, 0);
  shared::show_framed_page(m_, page_1);
  page_footer(1);
  shared::show_framed_page(m_, page_2);
  page_footer(2);
  shared::show_framed_page(m_, page_3);
  page_footer(3);
}

void lorenz::page_footer(int page) { shared::page_footer(m_, page, 3, 70); }

// ------------------------------------------------------------------------------ the picture

void lorenz::restart() {
  run_1_ = start_1;
  run_2_ = start_2;
  history_.clear(run_1_, run_2_);
  angle_ = 0;
}

void lorenz::run_picture() {
  setup_picture_screen();
  for (;;) {
    if (paused_) {
      // Polling with nothing drawn: the platform lets the machine rest until a key comes.
      const std::string key = m_.poll_key();
      if (!key.empty() && !handle_key(key)) return;
      continue;
    }
    const pace p = pace_of(speed_);
    for (int i = 0; i < p.steps_per_frame && !paused_; ++i) {
      take_step();
      const std::string key = m_.poll_key();
      if (!key.empty() && !handle_key(key)) return;
    }
    if (paused_) continue;
    turn(p.frame_ms);
    show_status();
    m_.delay_ms(p.frame_ms);
  }
}

bool lorenz::handle_key(const std::string& typed) {
  const std::string key = platform::upper(typed);
  if (key == "Q" || key == escape_key) return false;
  if (key == "V") {
    view_ = next_view(view_);
    redraw_picture();
  } else if (key == "P") {
    paused_ = !paused_;
    draw_pause_label();
  } else if (key == "F") {
    speed_ = std::min(speed_ + 1, fastest);
  } else if (key == "S") {
    speed_ = std::max(speed_ - 1, slowest);
  } else if (key == "R") {
    run_2_on_ = !run_2_on_;
    redraw_picture();
  } else if (key == "C") {
    restart();
    paused_ = false;
    draw_pause_label();
    redraw_picture();
  } else if (key == "E") {
    show_explanation();
    setup_picture_screen();
  } else {
    return true;  // not a key of the picture
  }
  show_status();
  return true;
}

void lorenz::setup_picture_screen() {
  // The mode comes first, because everything after it draws in graphics. redraw_picture then
  // renews projection_, so a step or an r changed on the numbers page takes effect here.
  m_.set_screen_mode(graphics_mode);
  m_.set_cursor(std::nullopt, std::nullopt, 0);
  draw_options_bar();
  m_.set_view(picture_left, picture_top, picture_right, picture_bottom, std::nullopt,
              border_colour);
  redraw_picture();
  show_status();
}

void lorenz::draw_options_bar() {
  const struct {
    int column;
    const char* label;
  } options[] = {{1, "View"},   {16, "Faster"},  {24, "Slower"}, {32, "Run 2 on/off"},
                 {46, "Clear"}, {53, "Explain"}, {62, "Quit"}};
  for (const auto& o : options)
    shared::print_hot_label(m_, 1, o.column, o.label, 0, colour::black, stay);
  draw_pause_label();
}

void lorenz::draw_pause_label() {
  // The trailing spaces cover the end of "Proceed".
  shared::print_hot_label(m_, 1, 7, paused_ ? "Proceed" : "Pause  ", 0, colour::black, stay);
}

void lorenz::take_step() {
  run_1_ = runge_kutta_step(run_1_);
  run_2_ = runge_kutta_step(run_2_);
  history_.add(run_1_, run_2_);
  const std::int64_t n = history_.last_step();
  if (view_ == view::x_t && n > 1 && (n - 1) % steps_per_window == 0) {
    // The time axis is full: the next 40 units of time start on a clear picture.
    projection_ = projection(view::x_t, n - 1);
    m_.clear_view();
    draw_axes();
  }
  draw_segment(n);
}

void lorenz::redraw_picture() {
  const std::int64_t last = history_.last_step();
  std::int64_t first = history_.first_kept();
  if (view_ == view::x_t) {
    // The stretch of 40 units of time that the latest step lies in.
    const std::int64_t window = last == 0 ? 0 : (last - 1) / steps_per_window;
    projection_ = projection(view::x_t, window * steps_per_window);
    first = std::max(first, window * steps_per_window);
  } else {
    projection_ = projection(view_, 0, angle_);
    drawn_angle_ = angle_;
    if (view_ == view::turning) first = std::max(first, last - turning_trail);
  }
  m_.clear_view();
  draw_axes();
  for (std::int64_t n = first + 1; n <= last; ++n) draw_segment(n);
}

void lorenz::draw_segment(std::int64_t step) {
  const pixel from_1 = projection_.of(history_.run_1(step - 1), step - 1);
  const pixel to_1 = projection_.of(history_.run_1(step), step);
  if (run_2_on_) {
    const pixel from_2 = projection_.of(history_.run_2(step - 1), step - 1);
    const pixel to_2 = projection_.of(history_.run_2(step), step);
    if (from_1 == from_2 && to_1 == to_2) {
      m_.draw_line(from_1.x, from_1.y, to_1.x, to_1.y, both_colour);
      return;
    }
    m_.draw_line(from_1.x, from_1.y, to_1.x, to_1.y, run_1_colour);
    m_.draw_line(from_2.x, from_2.y, to_2.x, to_2.y, run_2_colour);
    return;
  }
  m_.draw_line(from_1.x, from_1.y, to_1.x, to_1.y, run_1_colour);
}

void lorenz::turn(int frame_ms) {
  if (view_ != view::turning) return;
  angle_ = std::fmod(angle_ + turn_degrees_per_second * frame_ms / 1000.0, 360.0);
  if (std::fmod(angle_ - drawn_angle_ + 360.0, 360.0) >= redraw_degrees) redraw_picture();
}

void lorenz::draw_axes() {
  const std::int64_t first = projection_.first_step();
  if (view_ == view::x_t) {
    const std::int64_t last = first + steps_per_window;
    dotted_line({0, 0, 0}, first, {0, 0, 0}, last);
    dotted_line({-20, 0, 0}, first, {20, 0, 0}, first);
    axis_label({21, 0, 0}, first, "x", 8, 0);
    axis_label({0, 0, 0}, last, "t", -4, -10);
    // A tick every 5 units of time, its time under every other one.
    constexpr std::int64_t steps_per_unit = 200;
    for (std::int64_t tick = first; tick <= last; tick += 5 * steps_per_unit) {
      dotted_line({-1, 0, 0}, tick, {1, 0, 0}, tick);
      if ((tick - first) % (10 * steps_per_unit) == 0 && tick > first && tick < last)
        axis_label({-2.2, 0, 0}, tick, std::to_string(tick / steps_per_unit), 0, 0);
    }
    return;
  }
  const bool x_axis = view_ != view::y_z, y_axis = view_ != view::x_z, z_axis = view_ != view::x_y;
  if (x_axis) {
    dotted_line({-20, 0, 0}, 0, {20, 0, 0}, 0);
    axis_label({23, 0, 0}, 0, "x", 0, 0);
  }
  if (y_axis) {
    dotted_line({0, -25, 0}, 0, {0, 25, 0}, 0);
    axis_label({0, 27.5, 0}, 0, "y", 0, 0);
  }
  if (z_axis) {
    dotted_line({0, 0, 0}, 0, {0, 0, 46}, 0);
    axis_label({0, 0, 48.5}, 0, "z", 0, 0);
  }
}

void lorenz::dotted_line(const state& from, std::int64_t from_step, const state& to,
                         std::int64_t to_step) {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  projection_.place(from, from_step, x1, y1);
  projection_.place(to, to_step, x2, y2);
  // A dot every third pixel along the longer side.
  const auto dots =
      platform::round_half_even(std::max(std::fabs(x2 - x1), std::fabs(y2 - y1)) / 3, 1, 1000);
  for (long long i = 0; i <= dots; ++i) {
    const double f = static_cast<double>(i) / static_cast<double>(dots);
    m_.plot(x1 + (x2 - x1) * f, y1 + (y2 - y1) * f, axis_colour);
  }
}

void lorenz::axis_label(const state& at, std::int64_t step, std::string_view text, int dx, int dy) {
  double x = 0, y = 0;
  projection_.place(at, step, x, y);
  // Centred on the place, in the small font, drawing only the letters' own pixels.
  m_.set_draw_colour(label_colour);
  m_.draw_text_at(x - 4.0 * static_cast<double>(text.size()) + dx, y - 4 + dy, text);
}

void lorenz::show_status() {
  const auto at = [this](int column, int colour, std::string_view text) {
    m_.set_colours(colour);
    m_.set_cursor(25, column);
    m_.print_text(text, stay);
  };
  const double t = static_cast<double>(history_.last_step()) * step_size;
  const platform::format_value time[] = {t};
  at(1, label_colour, "t =");
  at(4, colour::white, platform::picture_form("#####.##", time));
  at(15, label_colour, "distance =");
  at(25, colour::white, padded(platform::standard_form(as_float(distance(run_1_, run_2_))), 14));
  at(41, label_colour, "view ");
  at(46, colour::white, view_name(view_));
  at(51, label_colour, "speed ");
  at(57, colour::white, std::to_string(speed_));
  // The legend: the second run's colours grey while it is hidden.
  at(61, run_1_colour, "run 1");
  at(68, run_2_on_ ? run_2_colour : axis_colour, "run 2");
  at(75, run_2_on_ ? both_colour : axis_colour, "both");
}

}  // namespace lorenz
