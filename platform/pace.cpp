#include "platform/pace.h"

namespace platform {

std::uint32_t slower_pace(std::uint32_t rate) {
  for (std::uint32_t r : pace_rates)
    if (r != 0 && (rate == 0 || r < rate)) return r;
  return rate;  // already the slowest, or slower still (a rate the runner was given)
}

std::uint32_t faster_pace(std::uint32_t rate) {
  if (rate == 0) return 0;
  std::uint32_t faster = 0;
  for (std::uint32_t r : pace_rates)
    if (r > rate) faster = r;
  return faster;
}

std::string pace_words(std::uint32_t rate) {
  return rate == 0 ? "full speed" : std::to_string(rate) + " operations a second";
}

std::int64_t pace_schedule::wait_before_operation(std::uint32_t rate, std::int64_t now_us) {
  const auto due = [this] { return start_us_ + done_ * 1000000 / rate_; };
  if (rate != rate_ || now_us - due() > longest_lag_us) {
    rate_ = rate;
    start_us_ = now_us;
    done_ = 0;
  }
  const std::int64_t wait = due() - now_us;
  // A whole second's operations: the next second starts, so the products stay small.
  if (++done_ == rate_) {
    start_us_ += 1000000;
    done_ = 0;
  }
  return wait > 0 ? wait : 0;
}

}  // namespace platform
