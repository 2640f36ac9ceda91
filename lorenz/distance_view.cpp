// The distance view: log10 of the distance against t, the line fitted to its growing part and
// what it says.

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "lorenz/colours.h"
#include "lorenz/internal.h"
#include "lorenz/lorenz.h"

namespace lorenz {

using platform::stay;

namespace {

// The text rows the distance view writes its measurement on, inside the picture.
constexpr int growth_row = 22;

}  // namespace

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

// ------------------------------------------------------------------------------ the view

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

}  // namespace lorenz
