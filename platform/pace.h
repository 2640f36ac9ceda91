#pragma once
// The machine's pace: how many screen operations a second a program may make, so that a class can
// watch a picture grow. One operation is one call that changes the screen: a pixel, a line, a box
// or a fill, a character or a string printed, a clear. The rate lives in the video memory
// (pace_rate), set by the window's keys, the page or the runner, and holds for every program
// started on that screen; 0 is full speed, where the machine adds nothing. What a program paints
// again of what the screen showed passes unpaced (machine::unpaced, in machine.h).

#include <cstdint>
#include <string>

namespace platform {

// The rates the window's and the page's keys step through, fastest first.
inline constexpr std::uint32_t pace_rates[] = {0, 100000, 30000, 10000, 3000, 1000, 300, 100};
// The highest rate the runner takes; any whole number from 0 up to it is a rate.
inline constexpr std::uint32_t highest_pace_rate = 1000000;

std::uint32_t slower_pace(
    std::uint32_t rate);  // the next rate of the list below; the slowest stays
std::uint32_t faster_pace(std::uint32_t rate);  // the next rate above; full speed stays
std::string pace_words(std::uint32_t rate);     // "full speed", "1000 operations a second"

// When the operations of a paced program are due: at a rate R the n-th operation since the
// schedule began is due n / R seconds after its start. A program that falls behind (it waited
// for a key, or computed without drawing) starts a new schedule rather than catching up in a
// burst; the waits a program makes itself move the schedule on, so they come on top.
class pace_schedule {
 public:
  // How long the next operation waits, in microseconds of the program's clock at now_us; counts
  // it as done once that wait is over.
  std::int64_t wait_before_operation(std::uint32_t rate, std::int64_t now_us);
  // The program waited this long of its own accord.
  void shift(std::int64_t us) { start_us_ += us; }

  // Behind by more than this, a schedule starts again.
  static constexpr std::int64_t longest_lag_us = 100000;

 private:
  std::uint32_t rate_ = 0;
  std::int64_t start_us_ = 0;
  std::int64_t done_ = 0;  // operations since start_us_, fewer than rate_
};

}  // namespace platform
