#pragma once
// The time of day by the computer's own clock and time zone, which both real clocks (the window's
// and the page's) give their programs.

#include <time.h>

#include <cstdint>

namespace platform {

// Microseconds since local midnight.
inline std::int64_t local_time_of_day_us() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  const time_t seconds = ts.tv_sec;
  localtime_r(&seconds, &local);
  return (static_cast<std::int64_t>(local.tm_hour) * 3600 + local.tm_min * 60 + local.tm_sec) *
             1000000 +
         ts.tv_nsec / 1000;
}

}  // namespace platform
