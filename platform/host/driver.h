#pragma once
// The driver of a program on the virtual clock: types keys into its ring and lets it run, until it
// waits for a key ("idle") or until a stretch of program time has passed. Between two runs the
// program is parked, so its screen can be read at leisure. Test sessions and the headless runner
// both drive programs through this, in one process or across processes.

#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/video_memory.h"

namespace platform {

class driver {
 public:
  enum class outcome {
    idle,         // the program waits for a key and none is left to read
    time_passed,  // the program's clock advanced by the time asked
    ended,        // the program ended (exit_code() tells how) or was replaced
    not_idle,     // run_until_idle gave up: the program kept running for the whole limit
    lost,         // the program vanished without saying it ended (it crashed)
  };

  // Drives the program on vm; `alive` (if set) tells whether the program still exists.
  explicit driver(video_memory& vm, std::function<bool()> alive = {});

  // Puts key bytes into the ring at once (type-ahead); false when the ring is full.
  bool type(std::string_view bytes);
  // Runs until the program waits for a key with the ring empty, at most limit_us of its time.
  outcome run_until_idle(std::int64_t limit_us = 60LL * 1000000);
  // Runs until the program's clock has advanced by us.
  outcome run_for(std::int64_t us);
  // Prepares the clock and the grant words of a fresh video memory for a driven program.
  static void prepare(video_memory& vm, std::int64_t start_time_of_day_us);

  bool ended() const { return ended_; }
  int exit_code() const;

 private:
  outcome run(std::int64_t deadline_us, bool until_idle);

  video_memory& vm_;
  std::function<bool()> alive_;
  bool ended_ = false;
};

}  // namespace platform
