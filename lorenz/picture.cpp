#include "lorenz/lorenz.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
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

// The colours of the picture: each run its own, white where both draw the same pixels. In the
// trail, older parts fade through darker colours: newest, older, oldest.
constexpr int run_1_colours[] = {colour::yellow, colour::brown, colour::red};
constexpr int run_2_colours[] = {colour::light_cyan, colour::cyan, colour::blue};
constexpr int both_colours[] = {colour::white, colour::light_grey, colour::dark_grey};
constexpr int distance_colours[] = {colour::light_green, colour::green, colour::dark_grey};
constexpr int run_1_colour = run_1_colours[0];
constexpr int run_2_colour = run_2_colours[0];
constexpr int both_colour = both_colours[0];
constexpr int fit_colour = colour::light_red;
constexpr int axis_colour = colour::dark_grey;
constexpr int label_colour = colour::light_grey;
constexpr int border_colour = colour::brown;

// The turning view: a turn a minute, a redraw when it has moved half a degree, seen from a
// little above; the arrows turn it by five degrees.
constexpr double turn_degrees_per_second = 6;
constexpr double redraw_degrees = 0.5;
constexpr double first_tilt = 15;
constexpr double hand_degrees = 5;
constexpr double turning_units = 20;  // the latest time it shows, so redraws stay quick

// The trail: the latest 12 units of time, in three bands of age.
constexpr double trail_units = 12;
constexpr int trail_bands = 3;

// Enough steps for a full picture after a change of view: over 160 units of time at the classic
// step.
constexpr std::size_t kept_steps = 32768;

// The text rows the distance view writes its measurement on, inside the picture.
constexpr int growth_row = 22;

constexpr double radians(double degrees) { return degrees * std::numbers::pi / 180; }

// Steps that make the given time at step h.
std::int64_t steps_for(double units, double h) {
  return std::max<std::int64_t>(1, platform::round_half_away(units / h, 1, 1LL << 40));
}

// A real typed as single precision, as the double of its seven digits (99.96, not 99.9599990845):
// rounded to seven significant digits through a power of ten, which is exact up to 1E22.
double as_typed(float typed) {
  const double v = typed;
  if (v == 0 || !std::isfinite(v)) return v;
  const int digits = 6 - static_cast<int>(std::floor(std::log10(std::fabs(v))));
  if (digits > 22 || digits < -22) return v;
  double power = 1;
  for (int i = 0; i < std::abs(digits); ++i) power *= 10;
  return digits >= 0 ? std::round(v * power) / power : std::round(v / power) * power;
}

// A number of the distance view's lines: a picture format, its spaces before dropped.
std::string fixed(double value, std::string_view format) {
  const platform::format_value values[] = {value};
  std::string text = platform::picture_form(format, values);
  text.erase(0, text.find_first_not_of(' '));
  return text;
}

// A real of the status line as single precision, for the platform's seven-digit form.
float as_float(double v) {
  if (std::isnan(v)) return 0;
  return static_cast<float>(std::clamp(v, -1e30, 1e30));
}

// A number as the pages show it: the standard form without its spaces.
std::string shown_number(double v) {
  std::string text = platform::standard_form(as_float(v));
  text.erase(0, text.find_first_not_of(' '));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// A time under a tick: whole units.
std::string time_label(double t) {
  return std::to_string(platform::round_half_away(t, 0, 1LL << 50));
}

// A text padded with spaces to a width, so a shorter value covers a longer one.
std::string padded(std::string text, std::size_t width) {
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
    {16, 6, 7, "V : change the View: x-z, x-y, y-z, x against time, 3-D, distance."},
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
    {22, 3, 7, "the moment the two runs part; the distance view measures how fast."},
};

const text_line page_4[] = {
    {2, 23, 11, "The computer's own error, and the growth"},
    {4, 5, 7, "Each step of 0.005 is a little off the true path, and the error, small as"},
    {5, 3, 7, "it is, grows like any difference does: at t = 26 the first run is about"},
    {6, 3, 7, "0.65 away from the true path of its start, so after t = 25 the curve drawn"},
    {7, 3, 7, "is not the true one. The parting still shows right, because both runs"},
    {8, 3, 7, "carry nearly the same error, and what grows is their difference. Every"},
    {9, 3, 7, "computer's run of a chaotic system parts from the truth in the end: a"},
    {10, 3, 7, "finer step (N, the numbers page) only puts the moment off. Try 0.0005."},
    {12, 5, 7, "The distance view (V) draws log10 of the distance against t. A distance"},
    {13, 3, 7, "that grows by the same factor in every unit of time is a straight line"},
    {14, 3, 7, "there; the red line is fitted to its growing part, from the lowest distance"},
    {15, 3, 7, "until it reaches 1. Its slope, times 2.303, is the growth rate: about 0.9 a"},
    {16, 3, 7, "unit of time for the classic numbers, so the distance doubles every 0.77."},
    {18, 5, 7, "The numbers page (N) changes the separation, the start, r, s, b and the"},
    {19, 3, 7, "step. With r = 10 both runs settle on a steady roll and the distance"},
    {20, 3, 7, "shrinks; at 24.5 chaos has just begun; at 99.96 and 160 the runs end on a"},
    {21, 3, 7, "loop that repeats. T leaves a fading trail; the arrows turn the 3-D view."},
};

// The numbers page.
const text_line numbers_lines[] = {
    {2, 27, 11, "The numbers of the two runs"},
    {4, 6, 11, "what"},
    {4, 38, 11, "now"},
    {4, 52, 11, "classic"},
    {4, 64, 11, "from - to"},
    {15, 6, 7, "Presets of r:   1: 10   2: 24.5   3: 28   4: 99.96   5: 160"},
    {16, 6, 7, "a steady roll, chaos just begun, the butterfly, two loops that repeat"},
    {18, 3, 7, "Up, Down: a line   Enter: type its new value   C: back to its classic value"},
    {19, 3, 7, "K: all classic   1 to 5: a preset of r   Esc or N: back to the picture"},
    {20, 3, 7, "Changed values start both runs again. An empty answer is 0."},
};

}  // namespace

// ------------------------------------------------------------------------------ the model

state rates(const state& p, const parameters& k) {
  return {k.s * (p.y - p.x), p.x * (k.r - p.z) - p.y, p.x * p.y - k.b * p.z};
}

state runge_kutta_step(const state& p, double h, const parameters& k) {
  const auto along = [&p](const state& slope, double t) {
    return state{p.x + t * slope.x, p.y + t * slope.y, p.z + t * slope.z};
  };
  const state k1 = rates(p, k);
  const state k2 = rates(along(k1, h / 2), k);
  const state k3 = rates(along(k2, h / 2), k);
  const state k4 = rates(along(k3, h), k);
  return {p.x + h / 6 * (k1.x + 2 * k2.x + 2 * k3.x + k4.x),
          p.y + h / 6 * (k1.y + 2 * k2.y + 2 * k3.y + k4.y),
          p.z + h / 6 * (k1.z + 2 * k2.z + 2 * k3.z + k4.z)};
}

double distance(const state& p, const state& q) {
  return std::sqrt((p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) +
                   (p.z - q.z) * (p.z - q.z));
}

// ------------------------------------------------------------------------------ the numbers

const setting_range& range_of(setting which) {
  // A start far out and a coarse step still keep the runs finite; a step finer than 0.0005
  // would leave too few units of time in the kept steps for a redrawn picture.
  static const setting_range ranges[setting_count] = {
      {"separation of the starts, in x", 0.00001, 1e-15, 1},
      {"start x", start_1.x, -50, 50},
      {"start y", start_1.y, -50, 50},
      {"start z", start_1.z, -50, 100},
      {"r, how strongly it is heated", r, 0, 400},
      {"s, stickiness against heat", s, 0, 100},
      {"b, the shape of the rolls", b, 0, 20},
      {"step of the integration", step_size, 0.0005, 0.02},
  };
  return ranges[static_cast<int>(which)];
}

namespace {
double& field_of(settings& now, setting which) {
  switch (which) {
    case setting::separation:
      return now.separation;
    case setting::start_x:
      return now.start.x;
    case setting::start_y:
      return now.start.y;
    case setting::start_z:
      return now.start.z;
    case setting::r:
      return now.system.r;
    case setting::s:
      return now.system.s;
    case setting::b:
      return now.system.b;
    case setting::step:
      break;
  }
  return now.step;
}
}  // namespace

double value_of(const settings& now, setting which) {
  settings copy = now;
  return field_of(copy, which);
}

bool set_value(settings& now, setting which, double value) {
  const setting_range& range = range_of(which);
  if (!(value >= range.lowest && value <= range.highest)) return false;  // NaN too
  field_of(now, which) = value;
  return true;
}

// ------------------------------------------------------------------------------ the growth

double growth::rate() const { return decades_per_unit * std::numbers::ln10; }

double growth::doubling_time() const {
  const double per_unit = rate();
  return per_unit == 0 ? INFINITY : std::numbers::ln2 / std::fabs(per_unit);
}

double log_distance(double d) {
  return std::log10(std::isnan(d) ? distance_floor : std::max(d, distance_floor));
}

growth fit_growth(std::span<const double> log_distances, double h) {
  growth out;
  if (log_distances.empty() || !(h > 0)) return out;
  // Runs that became the very same numbers take the very same steps from there on: the distances
  // of 0 are the series' end.
  std::size_t same_from = log_distances.size();
  while (same_from > 0 && log_distances[same_from - 1] == -INFINITY) --same_from;
  if (same_from < log_distances.size()) {
    out.same_numbers = true;
    out.same_from_t = static_cast<double>(same_from) * h;
  }
  // The growing part ends where the distance first reaches grown_distance.
  const double grown = std::log10(grown_distance);
  const auto reached = std::find_if(log_distances.begin(), log_distances.end(),
                                    [grown](double l) { return l >= grown; });
  const std::size_t last = reached == log_distances.end()
                               ? log_distances.size() - 1
                               : static_cast<std::size_t>(reached - log_distances.begin());
  // Below meaningful_distance the rounding of the runs' numbers would be fitted as if it were their
  // difference. The line takes the stretch before the distance first fell so low (a distance that
  // shrinks), or the one after it last rose above it when that has grown tenfold (a distance that
  // grows out of the rounding); an oscillating distance crosses the bound more than once.
  const double least = std::log10(meaningful_distance);
  const auto meaningful = [&log_distances, least](std::size_t n) {
    return log_distances[n] >= least;  // NaN is not
  };
  std::size_t head_end = 0;  // one past the head's last step
  while (head_end <= last && meaningful(head_end)) ++head_end;
  std::size_t tail_begin = last + 1;
  while (tail_begin > head_end && meaningful(tail_begin - 1)) --tail_begin;
  const auto grown_tenfold = [&log_distances](std::size_t from, std::size_t to) {
    const double lowest_log =
        *std::min_element(log_distances.begin() + static_cast<std::ptrdiff_t>(from),
                          log_distances.begin() + static_cast<std::ptrdiff_t>(to) + 1);
    return log_distances[to] - lowest_log >= 1;
  };
  const bool tail = tail_begin <= last && (head_end == 0 || grown_tenfold(tail_begin, last));
  if (head_end == 0 && !tail) {
    out.below_precision = true;
    return out;
  }
  const std::size_t begin = tail ? tail_begin : 0;
  const std::size_t end = tail ? last : head_end - 1;  // the stretch's last step
  out.rounding_after = end < last;
  std::size_t lowest = begin;
  for (std::size_t n = begin + 1; n <= end; ++n)
    if (log_distances[n] <= log_distances[lowest]) lowest = n;  // the latest of equal lows
  // A growing part has grown tenfold at least; else the line covers the whole stretch, and its
  // slope says whether the distance shrinks or stays.
  out.growing = log_distances[end] - log_distances[lowest] >= 1;
  const std::size_t first = out.growing ? lowest : begin;
  out.from_t = static_cast<double>(first) * h;
  out.to_t = static_cast<double>(end) * h;
  if (out.to_t - out.from_t < 1) return out;
  // Least squares, with the times counted from the first point for accuracy.
  double n = 0, st = 0, sl = 0, stt = 0, stl = 0;
  for (std::size_t i = first; i <= end; ++i) {
    const double t = static_cast<double>(i - first) * h;
    n += 1;
    st += t;
    sl += log_distances[i];
    stt += t * t;
    stl += t * log_distances[i];
  }
  const double spread = n * stt - st * st;
  if (!(spread > 0)) return out;
  out.measured = true;
  out.decades_per_unit = (n * stl - st * sl) / spread;
  out.log_at_from = (sl - out.decades_per_unit * st) / n;
  return out;
}

std::string time_text(double t) {
  // Hundredths while they fit in ten characters, then whole units, then the standard form.
  const platform::format_value value[] = {t};
  if (t < 9999999.995) return platform::picture_form("#######.##", value);
  if (t < 9999999999.5) return platform::picture_form("##########", value);
  std::string text = platform::standard_form(static_cast<float>(std::min(t, 1e30)));
  text.erase(0, text.find_first_not_of(' '));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return std::string(text.size() < 10 ? 10 - text.size() : 0, ' ') + text;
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
      return view::distance;
    case view::distance:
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
      return "3-D";
    case view::distance:
      break;
  }
  return "d-t";
}

text_box box_of(int x, int y, std::string_view text) {
  return {x, y, x + 8 * static_cast<int>(text.size()) - 1, y + 7};
}

text_box place_label(const text_box& wanted, std::span<const text_box> taken) {
  const int width = wanted.right - wanted.left, height = wanted.bottom - wanted.top;
  const auto at = [&](int dx, int dy) {
    // Moved, then kept inside the picture.
    const int left = std::clamp(wanted.left + dx, 0, std::max(0, picture_width - 1 - width));
    const int top = std::clamp(wanted.top + dy, 0, std::max(0, picture_height - 1 - height));
    return text_box{left, top, left + width, top + height};
  };
  const auto free = [&taken](const text_box& b) {
    return std::none_of(taken.begin(), taken.end(), [&b](const text_box& t) {
      return b.left <= t.right + text_gap && t.left <= b.right + text_gap &&
             b.top <= t.bottom + text_gap && t.top <= b.bottom + text_gap;
    });
  };
  // Rings of moves ever further out; the shortest free move of a ring wins, the first of equals.
  for (int ring = 0; ring < picture_width; ++ring) {
    std::optional<text_box> best;
    int best_length = 0;
    for (int dy = -ring; dy <= ring; ++dy)
      for (int dx = -ring; dx <= ring; ++dx) {
        if (std::max(std::abs(dx), std::abs(dy)) != ring) continue;
        const text_box b = at(dx, dy);
        if (!free(b) || (best && dx * dx + dy * dy >= best_length)) continue;
        best = b;
        best_length = dx * dx + dy * dy;
      }
    if (best) return *best;
  }
  return at(0, 0);  // the picture is full: where it is wanted
}

double scale_for(double r_value) { return std::max(1.0, r_value / r); }

projection::projection(view v, std::int64_t first_step, double angle_degrees)
    : projection(v, first_step, outlook{angle_degrees}) {}

projection::projection(view v, std::int64_t first_step, const outlook& look)
    : view_(v), first_step_(first_step) {
  const double h = look.step > 0 ? look.step : step_size;
  if (v == view::x_t) {
    across_ = (picture_width - 1) / (x_t_units / h);
    up_ = (picture_height - 1) / (44.0 * look.scale);  // x from -22 to 22
    return;
  }
  if (v == view::distance) {
    across_ = (picture_width - 1) / (distance_units / h);
    up_ = (distance_plot_bottom - distance_plot_top) / (highest_log - lowest_log);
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
    cos_turn_ = std::cos(radians(look.angle_degrees));
    sin_turn_ = std::sin(radians(look.angle_degrees));
    cos_tilt_ = std::cos(radians(look.tilt_degrees));
    sin_tilt_ = std::sin(radians(look.tilt_degrees));
  }
  u_low *= look.scale;
  u_high *= look.scale;
  v_low *= look.scale;
  v_high *= look.scale;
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
  middle_z_ = 25 * look.scale;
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
    case view::distance:
      px = static_cast<double>(step - first_step_) * across_;
      py = distance_plot_top + (highest_log - p.x) * up_;
      return;
    case view::turning: {
      // Turned about the z axis, then tipped so that the far side shows a little higher.
      u = p.x * cos_turn_ - p.y * sin_turn_;
      const double depth = p.x * sin_turn_ + p.y * cos_turn_;
      v = (p.z - middle_z_) * cos_tilt_ + depth * sin_tilt_;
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
  return paces[std::clamp(speed, slowest, fastest) - 1];
}

// ------------------------------------------------------------------------------ history

history::history(std::size_t capacity) : runs_(std::max<std::size_t>(capacity, 2)) {}

void history::clear(const state& first_1, const state& first_2) {
  last_ = 0;
  runs_[0] = {first_1, first_2};
}

void history::add(const state& run_1, const state& run_2) {
  ++last_;
  runs_[slot(last_)] = {run_1, run_2};
}

std::int64_t history::first_kept() const {
  return std::max<std::int64_t>(0, last_ - static_cast<std::int64_t>(runs_.size()) + 1);
}

std::size_t history::slot(std::int64_t step) const {
  return static_cast<std::size_t>(step) % runs_.size();
}

// ------------------------------------------------------------------------------ program

int entry(platform::machine& m) { return lorenz(m).run(); }

lorenz::lorenz(platform::machine& m) : m_(m), history_(kept_steps) { restart(); }

int lorenz::run() {
  for (;;) {
    const std::string key = show_title_screen();
    if (key == "Q" || key == escape_key) break;
    if (key == "E") {
      show_explanation();
      continue;
    }
    run_picture();
    break;
  }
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
  shared::show_framed_page(m_, page_4);
  page_footer(4);
}

void lorenz::page_footer(int page) { shared::page_footer(m_, page, 4, 70); }

// ------------------------------------------------------------------------------ the numbers page

void lorenz::show_numbers_page() {
  const settings before = numbers_;
  m_.set_screen_mode(text_mode);
  int chosen = 0;
  std::string message;
  int message_colour = colour::yellow;
  for (;;) {
    draw_numbers_page(chosen, message, message_colour);
    const int first = m_.read_key();
    const int scan = first == 0 ? m_.read_key() : -1;
    const std::string key = platform::upper(std::string(1, static_cast<char>(first)));
    const auto which = static_cast<setting>(chosen);
    message.clear();
    message_colour = colour::yellow;
    if (scan == platform::keys::up) {
      chosen = (chosen + setting_count - 1) % setting_count;
    } else if (scan == platform::keys::down) {
      chosen = (chosen + 1) % setting_count;
    } else if (scan >= 0) {
      continue;
    } else if (key == enter_key) {
      message = type_value(which);
      if (message.starts_with("Refused")) message_colour = colour::light_red;
    } else if (key == "C") {
      set_value(numbers_, which, range_of(which).classic);
      message = std::string(range_of(which).name) + ": back to its classic value.";
    } else if (key == "K") {
      numbers_ = settings{};
      message = "Every number has its classic value again.";
    } else if (key >= "1" && key <= "5") {
      numbers_.system.r = r_presets[static_cast<std::size_t>(key[0] - '1')];
      chosen = static_cast<int>(setting::r);
      message = "r is now " + fixed(numbers_.system.r, "###.##") + ".";
    } else if (key == escape_key || key == "N") {
      break;
    }
  }
  // New numbers: both runs start again from their starts.
  if (numbers_ != before) restart();
}

void lorenz::draw_numbers_page(int chosen, std::string_view message, int message_colour) {
  shared::show_framed_page(m_, numbers_lines);
  m_.set_cursor(std::nullopt, std::nullopt, 0);
  for (int i = 0; i < setting_count; ++i) {
    const auto which = static_cast<setting>(i);
    const setting_range& range = range_of(which);
    const int row = 6 + i;
    m_.set_colours(i == chosen ? colour::white : colour::light_grey, colour::blue);
    shared::print_at(m_, row, 4, i == chosen ? "\x10" : " ", stay);
    shared::print_at(m_, row, 6, range.name, stay);
    m_.set_colours(i == chosen ? colour::yellow : colour::white);
    shared::print_at(m_, row, 38, shown_number(value_of(numbers_, which)), stay);
    m_.set_colours(colour::light_grey);
    shared::print_at(m_, row, 52, shown_number(range.classic), stay);
    shared::print_at(m_, row, 64, shown_number(range.lowest) + " to " + shown_number(range.highest),
                     stay);
  }
  m_.set_colours(message_colour);
  shared::print_at(m_, 22, 3, message, stay);
}

std::string lorenz::type_value(setting which) {
  const setting_range& range = range_of(which);
  const std::string name(range.name.substr(0, range.name.find(',')));
  // Rows 22 and 23 take the typing: "Redo from start" scrolls only them, never the page.
  m_.set_text_window(22, 23);
  m_.set_colours(colour::white, colour::blue);
  m_.set_cursor(23, 3, 1);
  const double typed = as_typed(m_.read_number(
      "New " + name + ", " + shown_number(range.lowest) + " to " + shown_number(range.highest),
      24));
  m_.set_text_window(1, 24);
  m_.set_cursor(std::nullopt, std::nullopt, 0);
  if (!set_value(numbers_, which, typed)) {
    m_.print_text("\a", stay);
    return "Refused: " + name + " must lie from " + shown_number(range.lowest) + " to " +
           shown_number(range.highest) + "; it stays " + shown_number(value_of(numbers_, which)) +
           ".";
  }
  return name + " is now " + shown_number(typed) + ".";
}

// ------------------------------------------------------------------------------ the picture

void lorenz::restart() {
  run_1_ = numbers_.start;
  run_2_ = numbers_.second_start();
  history_.clear(run_1_, run_2_);
  log_distances_.assign(1, std::log10(distance(run_1_, run_2_)));
  owed_steps_ = 0;
  angle_ = 0;
  tilt_ = first_tilt;
  turning_ = true;
}

void lorenz::run_picture() {
  setup_picture_screen();
  for (;;) {
    // The keys typed since the last frame, all of them, before the frame is drawn. Reading once a
    // frame, not once a step, keeps the pace: an empty look at the keyboard is not free.
    for (std::string key = m_.poll_key(); !key.empty(); key = m_.poll_key())
      if (!handle_key(key)) return;
    if (paused_) continue;  // polling with nothing drawn: the platform lets the machine rest
    const pace p = pace_of(speed_);
    owed_steps_ += p.steps_per_frame * step_size / numbers_.step;
    const auto steps = static_cast<std::int64_t>(owed_steps_);
    owed_steps_ -= static_cast<double>(steps);
    hide_markers();
    for (std::int64_t i = 0; i < steps; ++i) take_step();
    turn(p.frame_ms);
    if (trail_ ||
        (view_ == view::distance && fit_growth(log_distances_, numbers_.step) != shown_fit_)) {
      redraw_picture();  // the trail fades; a new line replaces the one drawn before
    } else {
      if (view_ == view::distance) show_growth();
      show_markers();
    }
    show_status();
    m_.delay_ms(p.frame_ms);
  }
}

bool lorenz::handle_key(const std::string& typed) {
  if (typed.size() == 2 && typed[0] == '\0') {
    if (!turn_by_hand(static_cast<std::uint8_t>(typed[1]))) return true;
    show_status();
    return true;
  }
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
  } else if (key == "T") {
    trail_ = !trail_;
    redraw_picture();
  } else if (key == "A") {
    turning_ = true;
  } else if (key == "C") {
    restart();
    paused_ = false;
    draw_pause_label();
    redraw_picture();
  } else if (key == "E") {
    show_explanation();
    setup_picture_screen();
  } else if (key == "N") {
    show_numbers_page();
    setup_picture_screen();
  } else {
    return true;  // not a key of the picture
  }
  show_status();
  return true;
}

bool lorenz::turn_by_hand(std::uint8_t scan) {
  if (view_ != view::turning) return false;
  if (scan == platform::keys::left) {
    angle_ = std::fmod(angle_ - hand_degrees + 360.0, 360.0);
  } else if (scan == platform::keys::right) {
    angle_ = std::fmod(angle_ + hand_degrees, 360.0);
  } else if (scan == platform::keys::up) {
    tilt_ = std::min(tilt_ + hand_degrees, 90.0);
  } else if (scan == platform::keys::down) {
    tilt_ = std::max(tilt_ - hand_degrees, -90.0);
  } else {
    return false;
  }
  // Turned by hand, it stands where it was put until A.
  turning_ = false;
  redraw_picture();
  return true;
}

void lorenz::setup_picture_screen() {
  // The screen as it was before a page covered it: no new drawing.
  const platform::machine::unpaced repaint(m_);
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
  } options[] = {{1, "View"},     {16, "Faster"}, {24, "Slower"},  {32, "Run 2"}, {39, "Trail"},
                 {46, "Numbers"}, {55, "Clear"},  {62, "Explain"}, {71, "Quit"}};
  for (const auto& o : options)
    shared::print_hot_label(m_, 1, o.column, o.label, 0, colour::black, stay);
  draw_pause_label();
}

void lorenz::draw_pause_label() {
  // The trailing spaces cover the end of "Proceed".
  shared::print_hot_label(m_, 1, 7, paused_ ? "Proceed" : "Pause  ", 0, colour::black, stay);
}

projection lorenz::projection_for(std::int64_t first_step) const {
  return projection(view_, first_step,
                    outlook{angle_, tilt_, scale_for(numbers_.system.r), numbers_.step});
}

std::int64_t lorenz::window_steps() const {
  return steps_for(view_ == view::x_t ? x_t_units : distance_units, numbers_.step);
}

void lorenz::take_step() {
  run_1_ = runge_kutta_step(run_1_, numbers_.step, numbers_.system);
  run_2_ = runge_kutta_step(run_2_, numbers_.step, numbers_.system);
  history_.add(run_1_, run_2_);
  const std::int64_t n = history_.last_step();
  if (static_cast<double>(n) * numbers_.step <= distance_units)
    log_distances_.push_back(std::log10(distance(run_1_, run_2_)));
  if (view_ == view::x_t || view_ == view::distance) {
    if (n > 1 && (n - 1) % window_steps() == 0) {
      // The time axis is full: the next stretch of time starts on a clear picture.
      const platform::machine::unpaced repaint(m_);
      projection_ = projection_for(n - 1);
      m_.clear_view();
      draw_axes();
    }
  }
  // The new step is the one drawing the pace is for; in the trail the frame then draws it again
  // with the rest.
  draw_segment(n);
}

void lorenz::redraw_picture() {
  // Only what was drawn before, in its new place or colour: not paced.
  const platform::machine::unpaced repaint(m_);
  const std::int64_t last = history_.last_step();
  std::int64_t first = history_.first_kept();
  if (view_ == view::x_t || view_ == view::distance) {
    // The stretch of time that the latest step lies in.
    const std::int64_t steps = window_steps();
    const std::int64_t window = last == 0 ? 0 : (last - 1) / steps;
    projection_ = projection_for(window * steps);
    first = std::max(first, window * steps);
  } else {
    projection_ = projection_for(0);
    drawn_angle_ = angle_;
    if (view_ == view::turning)
      first = std::max(first, last - steps_for(turning_units, numbers_.step));
  }
  const std::int64_t trail = steps_for(trail_units, numbers_.step);
  if (trail_) first = std::max(first, last - trail);
  m_.clear_view();
  for (marker& mark : markers_) mark.shown = false;  // cleared with the picture
  draw_axes();
  for (std::int64_t n = first + 1; n <= last; ++n)
    draw_segment(n, trail_ ? static_cast<int>((last - n) * trail_bands / (trail + 1)) : 0);
  if (view_ == view::distance) show_growth();
  if (view_ == view::turning) show_turning_hint();
  show_markers();
}

state lorenz::shown_point(std::int64_t step, bool second) const {
  if (view_ == view::distance)
    return {log_distance(distance(history_.run_1(step), history_.run_2(step))), 0, 0};
  return second ? history_.run_2(step) : history_.run_1(step);
}

void lorenz::draw_segment(std::int64_t step, int age_band) {
  const auto line = [this](const pixel& from, const pixel& to, int colour) {
    m_.draw_line(from.x, from.y, to.x, to.y, colour);
  };
  const pixel from_1 = projection_.of(shown_point(step - 1, false), step - 1);
  const pixel to_1 = projection_.of(shown_point(step, false), step);
  if (view_ == view::distance) {
    line(from_1, to_1, distance_colours[age_band]);
    return;
  }
  if (run_2_on_) {
    const pixel from_2 = projection_.of(shown_point(step - 1, true), step - 1);
    const pixel to_2 = projection_.of(shown_point(step, true), step);
    if (from_1 == from_2 && to_1 == to_2) {
      line(from_1, to_1, both_colours[age_band]);
      return;
    }
    line(from_1, to_1, run_1_colours[age_band]);
    line(from_2, to_2, run_2_colours[age_band]);
    return;
  }
  line(from_1, to_1, run_1_colours[age_band]);
}

void lorenz::turn(int frame_ms) {
  if (view_ != view::turning || !turning_) return;
  angle_ = std::fmod(angle_ + turn_degrees_per_second * frame_ms / 1000.0, 360.0);
  if (!trail_ && std::fmod(angle_ - drawn_angle_ + 360.0, 360.0) >= redraw_degrees)
    redraw_picture();
}

// ------------------------------------------------------------------------------ markers

namespace {
// A marker covers five pixels across and three down: about square on a screen shown at 4:3.
constexpr int marker_half_width = 2, marker_half_height = 1;
}  // namespace

void lorenz::hide_markers() {
  const platform::machine::unpaced repaint(m_);
  // The second was drawn last, so it goes first.
  for (std::size_t k = markers_.size(); k-- > 0;) {
    marker& mark = markers_[k];
    if (!mark.shown) continue;
    std::size_t i = 0;
    for (int dy = -marker_half_height; dy <= marker_half_height; ++dy)
      for (int dx = -marker_half_width; dx <= marker_half_width; ++dx, ++i)
        if (mark.under[i] >= 0) m_.plot(mark.x + dx, mark.y + dy, mark.under[i]);
    mark.shown = false;
  }
}

void lorenz::show_markers() {
  const platform::machine::unpaced repaint(m_);
  hide_markers();
  const std::int64_t last = history_.last_step();
  const pixel head_1 = projection_.of(shown_point(last, false), last);
  const pixel head_2 = projection_.of(shown_point(last, true), last);
  // One marker where one curve is drawn: the distance's, the first run's alone, or both at one
  // place.
  const bool one = view_ == view::distance || !run_2_on_ || head_1 == head_2;
  const int colour_1 = view_ == view::distance ? colour::white
                       : one && run_2_on_      ? both_colour
                                               : run_1_colour;
  const struct {
    pixel at;
    int colour;
    bool wanted;
  } heads[] = {{head_1, colour_1, true}, {head_2, run_2_colour, !one}};
  for (std::size_t k = 0; k < markers_.size(); ++k) {
    if (!heads[k].wanted) continue;
    marker& mark = markers_[k];
    mark.x = heads[k].at.x;
    mark.y = heads[k].at.y;
    std::size_t i = 0;
    for (int dy = -marker_half_height; dy <= marker_half_height; ++dy)
      for (int dx = -marker_half_width; dx <= marker_half_width; ++dx, ++i)
        mark.under[i] = m_.point(mark.x + dx, mark.y + dy);
    m_.draw_line(mark.x - marker_half_width, mark.y - marker_half_height,
                 mark.x + marker_half_width, mark.y + marker_half_height, heads[k].colour,
                 platform::line_shape::filled_box);
    mark.shown = true;
  }
}

// ------------------------------------------------------------------------------ axes and words

void lorenz::draw_axes() {
  // The labels keep clear of one another and of the turning view's keys in its corner.
  std::vector<text_box> taken;
  if (view_ == view::turning) taken.push_back(box_of(4, 4, turning_hint()));
  const std::int64_t first = projection_.first_step();
  const double h = numbers_.step;
  if (view_ == view::distance) {
    draw_distance_axes();
    return;
  }
  const double k = scale_for(numbers_.system.r);
  if (view_ == view::x_t) {
    const std::int64_t last = first + steps_for(x_t_units, h);
    dotted_line({0, 0, 0}, first, {0, 0, 0}, last);
    dotted_line({-20 * k, 0, 0}, first, {20 * k, 0, 0}, first);
    axis_label({21 * k, 0, 0}, first, "x", 8, 0, taken);
    axis_label({0, 0, 0}, last, "t", -4, -10, taken);
    // A tick every 5 units of time, its time under every other one.
    for (int units = 0; units <= 40; units += 5) {
      const std::int64_t tick = first + steps_for(units, h) * (units > 0);
      dotted_line({-k, 0, 0}, tick, {k, 0, 0}, tick);
      if (units % 10 == 0 && units > 0 && units < 40)
        axis_label({-2.2 * k, 0, 0}, tick, time_label(static_cast<double>(first) * h + units), 0, 0,
                   taken);
    }
    return;
  }
  const bool x_axis = view_ != view::y_z, y_axis = view_ != view::x_z, z_axis = view_ != view::x_y;
  if (x_axis) dotted_line({-20 * k, 0, 0}, 0, {20 * k, 0, 0}, 0);
  if (y_axis) dotted_line({0, -25 * k, 0}, 0, {0, 25 * k, 0}, 0);
  if (z_axis) dotted_line({0, 0, 0}, 0, {0, 0, 46 * k}, 0);
  // The letters over the dots, where an axis seen end on passes under another's letter.
  if (x_axis) axis_label({23 * k, 0, 0}, 0, "x", 0, 0, taken);
  if (y_axis) axis_label({0, 27.5 * k, 0}, 0, "y", 0, 0, taken);
  if (z_axis) axis_label({0, 0, 48.5 * k}, 0, "z", 0, 0, taken);
}

void lorenz::draw_distance_axes() {
  // Dotted lines at distances of 1, 1E-04, 1E-08, ... and the time along the bottom.
  const std::int64_t first = projection_.first_step();
  const double h = numbers_.step;
  const std::int64_t last = first + steps_for(distance_units, h);
  for (int decade = 0; decade >= lowest_log; decade -= 4) {
    dotted_line({static_cast<double>(decade), 0, 0}, first, {static_cast<double>(decade), 0, 0},
                last);
    const std::string label = decade == 0 ? "1" : "1E" + std::to_string(decade);
    double x = 0, y = 0;
    projection_.place({static_cast<double>(decade), 0, 0}, first, x, y);
    m_.set_draw_colour(label_colour);
    m_.draw_text_at(x + 3, y - 9, label);
  }
  for (int units = 0; units <= 60; units += 5) {
    const std::int64_t tick = first + steps_for(units, h) * (units > 0);
    dotted_line({lowest_log, 0, 0}, tick, {lowest_log + 0.3, 0, 0}, tick);
    if (units % 10 == 0 && units > 0 && units < 60) {
      const std::string label = time_label(static_cast<double>(first) * h + units);
      double x = 0, y = 0;
      projection_.place({lowest_log, 0, 0}, tick, x, y);
      m_.set_draw_colour(label_colour);
      m_.draw_text_at(x - 4.0 * static_cast<double>(label.size()), y + 4, label);
    }
  }
  double x = 0, y = 0;
  projection_.place({lowest_log, 0, 0}, last, x, y);
  m_.set_draw_colour(label_colour);
  m_.draw_text_at(x - 10, y - 10, "t");
  projection_.place({highest_log, 0, 0}, first, x, y);
  m_.draw_text_at(x + 3, y + 2, "log10 of the distance");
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

void lorenz::axis_label(const state& at, std::int64_t step, std::string_view text, int dx, int dy,
                        std::vector<text_box>& taken) {
  double x = 0, y = 0;
  projection_.place(at, step, x, y);
  // Centred on the place, in the small font, drawing only the letters' own pixels.
  int left = 0, top = 0;
  if (!platform::to_pixel(x - 4.0 * static_cast<double>(text.size()) + dx, left) ||
      !platform::to_pixel(y - 4 + dy, top))
    return;
  const text_box b = place_label(box_of(left, top, text), taken);
  taken.push_back(b);
  m_.set_draw_colour(label_colour);
  m_.draw_text_at(b.left, b.top, text);
}

std::string_view lorenz::turning_hint() const {
  return turning_ ? "arrows: turn it by hand" : "arrows: turn it   A: turn by itself";
}

void lorenz::show_turning_hint() {
  m_.set_draw_colour(label_colour);
  m_.draw_text_at(4, 4, turning_hint());
}

void lorenz::show_growth() {
  const platform::machine::unpaced repaint(m_);
  const growth g = fit_growth(log_distances_, numbers_.step);
  shown_fit_ = g;
  // The line over the stretch it was fitted to, in the first stretch of time, where that lies.
  if (g.measured && projection_.first_step() == 0) {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    const double h = numbers_.step;
    projection_.place({g.log_at_from, 0, 0}, steps_for(g.from_t, h) * (g.from_t > 0), x1, y1);
    projection_.place({g.log_at_from + g.decades_per_unit * (g.to_t - g.from_t), 0, 0},
                      steps_for(g.to_t, h), x2, y2);
    m_.draw_line(x1, y1, x2, y2, fit_colour);
  }
  std::string measured, meaning;
  const std::string same_from = fixed(g.same_from_t, "#######.##");
  if (numbers_.separation > 0.1) {
    measured = "The runs start too far apart for the distance to grow much.";
    meaning = "Try a smaller separation on the numbers page (N): 1E-05, or 1E-10.";
  } else if (g.same_numbers && g.same_from_t == 0) {
    measured = "The two runs start as the very same numbers: their distance is exactly 0.";
    meaning = "Their separation is below the computer's precision, so they never part.";
  } else if (g.same_numbers && !g.measured) {
    measured =
        "At t = " + same_from + " the runs became the very same numbers: their distance is 0.";
    meaning = "Their difference fell below the computer's precision, so they never part.";
  } else if (g.below_precision) {
    measured = "The distance is below 1E-12: at this size it is the computer's rounding.";
    meaning = "The line waits for a distance of 1E-12 or more: only those are fitted.";
  } else if (!g.measured) {
    measured = "Measuring: the line needs a unit of time or more.";
    meaning = "The distance is drawn on a scale of powers of ten: 1, 1E-04, 1E-08, ...";
  } else {
    const double rate = g.rate();
    const std::string over =
        "t = " + fixed(g.from_t, "#######.#") + " to " + fixed(g.to_t, "#######.#");
    if (g.growing && rate > 0.1) {
      measured = "growth rate " + fixed(rate, "##.###") + " a unit of time, doubling time " +
                 fixed(g.doubling_time(), "####.##") + " (" + over + ")";
      meaning = "A straight line: the distance grows exponentially, tenfold every " +
                fixed(std::numbers::ln10 / rate, "####.#") + " units.";
    } else if (rate < -0.1) {
      measured = "growth rate " + fixed(rate, "##.###") + " a unit of time, halving time " +
                 fixed(g.doubling_time(), "####.##") + " (" + over + ")";
      meaning =
          g.rounding_after
              ? "The distance shrinks to 1E-12, where rounding takes over: the line ends there."
              : "So far the distance shrinks: the runs are drawn together.";
    } else if (rate <= 0.1) {
      measured = "growth rate " + fixed(rate, "##.###") + " a unit of time (" + over + ")";
      meaning = "So far the distance hardly changes: what starts close stays close.";
    } else {
      measured = "growth rate " + fixed(rate, "##.###") + " a unit of time (" + over + ")";
      meaning = "So far it has grown less than tenfold: the line waits for a straight stretch.";
    }
    // A line before the runs became one: what it measured was real, what follows is not.
    if (g.same_numbers)
      meaning = "At t = " + same_from +
                " the runs became the same numbers: below the computer's precision.";
  }
  const auto line = [this](int row, int colour, std::string text) {
    text.resize(78, ' ');
    m_.set_colours(colour);
    m_.set_cursor(row, 2);
    m_.print_text(text, stay);
  };
  line(growth_row, colour::white, measured);
  line(growth_row + 1, label_colour, meaning);
}

void lorenz::show_status() {
  // Written every frame: the pace would hold the picture up for it.
  const platform::machine::unpaced repaint(m_);
  const auto at = [this](int column, int colour, std::string_view text) {
    m_.set_colours(colour);
    m_.set_cursor(25, column);
    m_.print_text(text, stay);
  };
  const double t = static_cast<double>(history_.last_step()) * numbers_.step;
  // A space after "t =" and after the time, which may fill its ten columns.
  at(1, label_colour, "t =");
  at(5, colour::white, time_text(t));
  at(16, label_colour, "distance =");
  at(26, colour::white, padded(platform::standard_form(as_float(distance(run_1_, run_2_))), 14));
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
