#pragma once
// What lorenz's own files share and no caller needs: the steps of a stretch of time, and the
// numbers of the picture's words.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/convert.h"
#include "platform/numbers.h"

namespace lorenz {

// Steps that make the given time at step h.
inline std::int64_t steps_for(double units, double h) {
  return std::max<std::int64_t>(1, platform::round_half_away(units / h, 1, 1LL << 40));
}

// A number of the distance view's lines: a picture format, its spaces before dropped.
inline std::string fixed(double value, std::string_view format) {
  const platform::format_value values[] = {value};
  std::string text = platform::picture_form(format, values);
  text.erase(0, text.find_first_not_of(' '));
  return text;
}

// A real of the status line as single precision, for the platform's seven-digit form.
inline float as_float(double v) {
  if (std::isnan(v)) return 0;
  return static_cast<float>(std::clamp(v, -1e30, 1e30));
}

// A time under a tick: whole units.
inline std::string time_label(double t) {
  return std::to_string(platform::round_half_away(t, 0, 1LL << 50));
}

}  // namespace lorenz
