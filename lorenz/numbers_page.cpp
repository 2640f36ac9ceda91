// The numbers page: the separation, the start, r, s, b and the step, typed, refused, set back to
// their classic values, and the presets of r.

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "lorenz/internal.h"
#include "lorenz/lorenz.h"
#include "shared/pages.h"
#include "shared/screens.h"

namespace lorenz {

using platform::stay;
using platform::text_mode;
using platform::keys::enter_key;
using platform::keys::escape_key;
using shared::text_line;
namespace colour = platform::colour;

namespace {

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

// A number as the pages show it: the standard form without its spaces.
std::string shown_number(double v) {
  std::string text = platform::standard_form(as_float(v));
  text.erase(0, text.find_first_not_of(' '));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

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

}  // namespace lorenz
