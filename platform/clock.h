#pragma once
// The program's clock and the ways a program waits. Two clocks share this interface:
// the real clock sleeps and blocks on the key ring (nothing spins while a program waits), and the
// virtual clock, for tests and headless runs, advances only when the program sleeps, idles, waits
// or polls, and hands control back to its driver (host/driver.h) whenever it waits for a key or
// reaches the time the driver allowed. A run on the virtual clock is repeatable to the pixel.

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/video_memory.h"

namespace platform {

// The virtual clock starts every run at this time of day, 10:00:00.00.
inline constexpr std::int64_t virtual_start_us = 10LL * 3600 * 1000000;
// Virtual time that one keyboard poll or timer read costs, so loops without a pause move on.
inline constexpr std::int64_t virtual_poll_cost_us = 10;
// After this many empty polls (or timer reads) with nothing drawn in between, a program is
// waiting: the platform then blocks instead of spinning. On the virtual clock that costs
// quiet_wait_us of program time. On the real clock a poll sleeps on the key ring until a key
// comes; only a program that also watches the clock (it read the timer within the last
// real_clock_watch_us) blocks for at most real_poll_wait_us a poll, so it sees its time come. A
// timer read sleeps real_timer_wait_us, half the timer's hundredth-second resolution.
inline constexpr int quiet_poll_streak = 100;
inline constexpr std::int64_t quiet_wait_us = 1000;
inline constexpr std::int64_t real_poll_wait_us = 10000;
inline constexpr std::int64_t real_timer_wait_us = 5000;
inline constexpr std::int64_t real_clock_watch_us = 100000;

// Thrown to end the program; the program's main (or a test session) catches it.
struct program_exit {
  int code;
};

class clock {
 public:
  virtual ~clock() = default;
  // Microseconds on a clock that never goes backwards.
  virtual std::int64_t now_us() = 0;
  // Microseconds since local midnight.
  virtual std::int64_t time_of_day_us() = 0;
  // Waits; with wake_on_key, returns early (true) when a key is waiting.
  virtual bool sleep_us(std::int64_t us, bool wake_on_key) = 0;
  // Blocks until a key is in the ring.
  virtual void wait_for_key() = 0;
  // A pause of ns nanoseconds of counting; short pauses are accumulated and paid together.
  virtual void pace_ns(std::int64_t ns) = 0;
  // A keyboard poll found nothing (changes: the screen's change counter at the time).
  virtual void empty_poll(std::uint32_t changes) = 0;
  // key_pressed found nothing. Drawing loops test for a key after every point, and a stretch of
  // points off the screen draws nothing, so this never counts as waiting; on the virtual clock
  // it costs one poll's time, so such loops still move on.
  virtual void key_test() {}
  // The program read the time of day (changes as above).
  virtual void timer_read(std::uint32_t changes) = 0;
  // A key was found: the program is not waiting.
  virtual void key_found() = 0;
  // The program is about to end (or be replaced) with this exit code.
  virtual void program_ended(int code) = 0;

  // Whether the machine may publish the screen's changes in batches: before every wait and every
  // quiet poll, and every so many changes. Only the real clock, whose display looks at its own
  // pace; the virtual clock's driver looks at the screen wherever it parks.
  virtual bool batches_changes() const { return false; }
  // What the program does for the display whenever it hands control back (the numbers table
  // asked for): the machine sets it, and clears it before it goes.
  void set_request_server(std::function<void()> serve) { serve_ = std::move(serve); }

 protected:
  void serve_requests() {
    if (serve_) serve_();
  }

 private:
  std::function<void()> serve_;
};

// The real clock of a program shown in a window.
std::unique_ptr<clock> make_real_clock(video_memory& vm);
// Empty keyboard polls on the real clock so far (each point of the chaos games polls once): the
// page's measure of how fast a program draws. Only the program's thread counts; any thread reads.
std::uint64_t real_clock_polls();
// The virtual clock, driven through the video memory by a driver (host/driver.h).
std::unique_ptr<clock> make_virtual_clock(video_memory& vm);

// Blocking on a 32-bit word of the video memory (shared between processes): wait while *word
// equals `expected`, at most timeout_us (negative: no limit); wake every waiter.
void wait_on(std::atomic<std::uint32_t>& word, std::uint32_t expected, std::int64_t timeout_us);
void wake_all(std::atomic<std::uint32_t>& word);

}  // namespace platform
