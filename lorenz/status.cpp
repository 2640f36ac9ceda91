// The status line: the time, the distance, the view, the speed and the legend.

#include <algorithm>
#include <string>

#include "lorenz/colours.h"
#include "lorenz/internal.h"
#include "lorenz/lorenz.h"

namespace lorenz {

using platform::stay;

namespace {

// A text padded with spaces to a width, so a shorter value covers a longer one.
std::string padded(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

}  // namespace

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
