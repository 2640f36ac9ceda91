#pragma once
// The count that tells a waiting program from a drawing one, shared by the clocks.

#include <cstdint>

#include "platform/clock.h"

namespace platform {

// Counts empty polls in a row with nothing drawn between them: such a program is waiting.
class quiet_counter {
 public:
  bool quiet(std::uint32_t changes) {
    if (changes != last_changes_) {
      last_changes_ = changes;
      streak_ = 0;
    }
    if (streak_ < quiet_poll_streak) ++streak_;
    return streak_ >= quiet_poll_streak;
  }
  void reset() { streak_ = 0; }

 private:
  std::uint32_t last_changes_ = 0;
  int streak_ = 0;
};

}  // namespace platform
