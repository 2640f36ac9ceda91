// The bottom line: the status line with the view's centre, width and maximum, and the messages
// that take its place until the next key.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "mm/internal.h"
#include "mm/mm.h"
#include "shared/pages.h"

namespace mm {

using platform::screen_height;
using platform::stay;
namespace colour = platform::colour;

std::string coordinate_text(double value, int decimals, int longest) {
  if (!std::isfinite(value)) return std::isnan(value) ? "NaN" : value > 0 ? "Inf" : "-Inf";
  // Every digit of the binary value: a double's fraction ends within 1074 places, so rounding
  // these is rounding the value itself, and the 17th digit of a centre near -1.75 is right.
  // (printf is exact in both C libraries; the page's C++ library has no to_chars for reals.)
  constexpr int exact_places = 1080;
  std::array<char, 1500> digits{};
  const int length =
      std::snprintf(digits.data(), digits.size(), "%.*f", exact_places, std::abs(value));
  if (length <= 0 || static_cast<std::size_t>(length) >= digits.size()) return "%";
  const std::string exact(digits.data(), static_cast<std::size_t>(length));
  const std::size_t point = exact.find('.');
  for (int d = std::clamp(decimals, 0, 40);; --d) {
    std::string text = exact.substr(0, point + (d > 0 ? 1 + static_cast<std::size_t>(d) : 0));
    if (exact[point + 1 + static_cast<std::size_t>(d)] >= '5') {
      // Halves away from zero: a carry runs left over the nines, past the point.
      std::size_t i = text.size();
      for (;;) {
        if (i == 0) {
          text.insert(text.begin(), '1');
          break;
        }
        --i;
        if (text[i] == '.') continue;
        if (text[i] != '9') {
          ++text[i];
          break;
        }
        text[i] = '0';
      }
    }
    const bool minus = value < 0 && text.find_first_not_of("0.") != std::string::npos;
    const std::size_t width = text.size() + (minus ? 1 : 0);
    const std::size_t field = 3 + static_cast<std::size_t>(d);
    std::string shown(width < field ? field - width : 0, ' ');
    if (minus) shown += '-';
    shown += text;
    if (static_cast<int>(shown.size()) <= longest || d == 0) return shown;
  }
}

void mm::show_status() {
  if (!status_on_ || message_shown_) return;
  m_.set_cursor(platform::text_rows, 1, 0);
  m_.print_text(std::string(platform::text_columns, ' '), stay);
  const auto label = [&](int column, const char* text) {
    m_.set_colours(colour::light_grey);
    shared::print_at(m_, platform::text_rows, column, text, stay);
    m_.set_colours(colour::white);
  };
  // Each coordinate has 19 columns and a blank after them: room for 16 decimals.
  constexpr int coordinate_columns = 19;
  const auto coordinate = [&](double value, int decimals) {
    m_.print_text(coordinate_text(value, decimals, coordinate_columns), stay);
  };
  if (julia_) {
    // The point whose Julia set it is, to the digits its map told apart.
    label(1, "Julia set of");
    label(14, "x=");
    coordinate(julia_c_.x, julia_decimals_);
    label(37, "y=");
    coordinate(julia_c_.y, julia_decimals_);
  } else {
    const int decimals = decimals_for(view_);
    label(1, "x=");
    coordinate(view_.centre_x, decimals);
    label(23, "y=");
    coordinate(view_.centre_y, decimals);
    label(45, "width=");
    m_.print_number(static_cast<float>(view_.width), stay);
  }
  label(65, "iter=");
  m_.print_number(iterations(), stay);
  if (auto_iterations_) {
    m_.set_colours(colour::light_grey);
    m_.print_text("auto", stay);
  }
}

void mm::restore_bottom() {
  message_shown_ = false;
  if (status_on_)
    show_status();
  else
    repaint_rows(bottom_line_top, screen_height - 1);
}

void mm::show_message(const std::string& text) {
  message_shown_ = true;
  m_.set_colours(colour::yellow);
  m_.set_cursor(platform::text_rows, 1, 0);
  m_.print_text(std::string(platform::text_columns, ' '), stay);
  m_.set_cursor(platform::text_rows, 1);
  m_.print_text(text, stay);
}

void mm::show_message(const std::string& text, float number, const std::string& rest) {
  show_message(text);
  m_.print_number(number, stay);
  m_.print_text(rest, stay);
}

void mm::toggle_status() {
  if (status_on_) {
    status_on_ = false;
    repaint_rows(bottom_line_top, screen_height - 1);
    return;
  }
  // The box moves up if it reaches under the line.
  show_box(false);
  status_on_ = true;
  place_box(box_mid_x_, box_mid_y_);
  show_box(true);
  show_status();
}

void mm::bell() { m_.print_text("\a", stay); }

}  // namespace mm
