#include "platform/clock.h"

#include <time.h>

#ifdef __EMSCRIPTEN__
// The page's worker build: the program runs on a thread of its own and blocks on the module's
// shared memory (Atomics.wait) where natively it blocks on a futex.
#include <emscripten/threading.h>

#include <cmath>
#else
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <climits>

#include "platform/keys.h"
#include "platform/quiet_counter.h"
#include "platform/time_of_day.h"

namespace platform {

// ---------------------------------------------------------------- blocking on shared words

#ifdef __EMSCRIPTEN__
void wait_on(std::atomic<std::uint32_t>& word, std::uint32_t expected, std::int64_t timeout_us) {
  emscripten_futex_wait(reinterpret_cast<std::uint32_t*>(&word), expected,
                        timeout_us < 0 ? INFINITY : static_cast<double>(timeout_us) / 1000.0);
}

void wake_all(std::atomic<std::uint32_t>& word) {
  emscripten_futex_wake(reinterpret_cast<std::uint32_t*>(&word), INT_MAX);
}
#else
void wait_on(std::atomic<std::uint32_t>& word, std::uint32_t expected, std::int64_t timeout_us) {
  timespec ts{};
  timespec* tsp = nullptr;
  if (timeout_us >= 0) {
    ts.tv_sec = static_cast<time_t>(timeout_us / 1000000);
    ts.tv_nsec = static_cast<long>((timeout_us % 1000000) * 1000);
    tsp = &ts;
  }
  // A shared (not private) futex: the word may live in memory mapped by two processes.
  syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAIT, expected, tsp, nullptr,
          0);
}

void wake_all(std::atomic<std::uint32_t>& word) {
  syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), FUTEX_WAKE, INT_MAX, nullptr, nullptr,
          0);
}
#endif

namespace {
// Published every 64 polls: an atomic store in a drawing loop's every point would cost it (in
// WebAssembly every atomic store is a full barrier).
std::atomic<std::uint64_t> polls_so_far{0};
constexpr std::uint64_t polls_per_publication = 64;
}  // namespace

std::uint64_t real_clock_polls() { return polls_so_far.load(std::memory_order_relaxed); }

namespace {

std::int64_t monotonic_us() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

// ---------------------------------------------------------------- the real clock

class real_clock final : public clock {
 public:
  explicit real_clock(video_memory& vm) : vm_(vm) {}

  std::int64_t now_us() override { return monotonic_us(); }

  std::int64_t time_of_day_us() override { return local_time_of_day_us(); }

  bool sleep_us(std::int64_t us, bool wake_on_key) override {
    announce();
    const std::int64_t end = monotonic_us() + us;
    for (;;) {
      if (wake_on_key && keys_waiting(vm_) > 0) return true;
      const std::int64_t left = end - monotonic_us();
      if (left <= 0) return false;
      if (wake_on_key) {
        serve_requests();
        const std::uint32_t head = vm_.key_head.load(std::memory_order_acquire);
        if (head != vm_.key_tail.load(std::memory_order_relaxed)) return true;
        wait_on(vm_.key_head, head, left);
      } else {
        timespec ts{static_cast<time_t>(left / 1000000),
                    static_cast<long>((left % 1000000) * 1000)};
        nanosleep(&ts, nullptr);
      }
    }
  }

  void wait_for_key() override {
    vm_.waiting_for_input.store(1, std::memory_order_relaxed);
    announce();
    for (;;) {
      // The display wakes the key ring's waiters when it asks for something.
      serve_requests();
      const std::uint32_t head = vm_.key_head.load(std::memory_order_acquire);
      if (head != vm_.key_tail.load(std::memory_order_relaxed)) break;
      wait_on(vm_.key_head, head, -1);
    }
    vm_.waiting_for_input.store(0, std::memory_order_relaxed);
  }

  void pace_ns(std::int64_t ns) override {
    // Pauses below the sleep granularity are owed and paid in one sleep; time overslept is
    // credited, within limits, so the average rate stays exact.
    debt_ns_ += ns;
    if (debt_ns_ < 1000000) return;
    const std::int64_t start = monotonic_us();
    sleep_us(debt_ns_ / 1000, false);
    debt_ns_ -= (monotonic_us() - start) * 1000;
    debt_ns_ = std::max<std::int64_t>(debt_ns_, -5000000);
  }

  void empty_poll(std::uint32_t changes) override {
    // The display's asks are looked at as often as the count is published: each look is two
    // atomic loads, which a drawing loop in a page's worker pays dearly for.
    if (++polls_ % polls_per_publication == 0) {
      polls_so_far.store(polls_, std::memory_order_relaxed);
      serve_requests();
    }
    if (!quiet_.quiet(changes)) return;
    if (monotonic_us() - last_timer_read_us_ < real_clock_watch_us) {
      vm_.waiting_for_input.store(1, std::memory_order_relaxed);
      sleep_us(real_poll_wait_us, true);
      vm_.waiting_for_input.store(0, std::memory_order_relaxed);
    } else {
      wait_for_key();  // the poll after it finds the key
    }
  }

  void timer_read(std::uint32_t changes) override {
    last_timer_read_us_ = monotonic_us();
    if (timer_quiet_.quiet(changes)) sleep_us(real_timer_wait_us, false);
  }

  void key_found() override { quiet_.reset(); }

  void program_ended(int) override {}

  bool batches_changes() const override { return true; }

 private:
  // About to block: a display asleep hears of what was drawn, so it shows it now.
  void announce() {
    // Against the display's going to sleep: it says so, then looks at the counter; this looks
    // at its word after the counter was written, so one of the two sees the other.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (vm_.display_asleep.load(std::memory_order_seq_cst) == 0) return;
    const std::uint32_t changes = vm_.change_counter.load(std::memory_order_relaxed);
    if (changes == announced_) return;
    announced_ = changes;
    vm_.screen_news.fetch_add(1, std::memory_order_seq_cst);
    wake_all(vm_.screen_news);
  }

  video_memory& vm_;
  quiet_counter quiet_, timer_quiet_;
  std::int64_t debt_ns_ = 0;
  std::int64_t last_timer_read_us_ = -real_clock_watch_us;
  std::uint32_t announced_ = 0;
  std::uint64_t polls_ = 0;
};

// ---------------------------------------------------------------- the virtual clock

class virtual_clock final : public clock {
 public:
  explicit virtual_clock(video_memory& vm) : vm_(vm) {
    // Run only under a grant of the driver: grant != parked_grant.
    for (;;) {
      const std::uint32_t g = vm_.grant.load(std::memory_order_acquire);
      if (g != vm_.parked_grant.load(std::memory_order_acquire)) {
        my_grant_ = g;
        break;
      }
      wait_on(vm_.grant, g, -1);
    }
    vm_.parked_why.store(park_reason::running);
  }

  std::int64_t now_us() override { return vm_.virtual_time_us.load(std::memory_order_relaxed); }

  std::int64_t time_of_day_us() override { return now_us() % (24LL * 3600 * 1000000); }

  bool sleep_us(std::int64_t us, bool wake_on_key) override { return advance(us, wake_on_key); }

  void wait_for_key() override {
    vm_.waiting_for_input.store(1, std::memory_order_relaxed);
    while (keys_waiting(vm_) == 0) {
      if (vm_.run_until_idle.load(std::memory_order_relaxed) != 0) {
        park(park_reason::waiting_for_key);
      } else {
        // Time passes while the program waits, up to what the driver allowed.
        const std::int64_t left = vm_.deadline_us.load(std::memory_order_relaxed) - now_us();
        advance(std::max<std::int64_t>(left, 0) + 1, true);
      }
    }
    vm_.waiting_for_input.store(0, std::memory_order_relaxed);
  }

  void pace_ns(std::int64_t ns) override {
    owed_ns_ += ns;
    const std::int64_t us = owed_ns_ / 1000;
    owed_ns_ -= us * 1000;
    if (us > 0) advance(us, false);
  }

  void empty_poll(std::uint32_t changes) override {
    if (!quiet_.quiet(changes)) {
      advance(virtual_poll_cost_us, false);
      return;
    }
    if (vm_.run_until_idle.load(std::memory_order_relaxed) != 0) {
      vm_.waiting_for_input.store(1, std::memory_order_relaxed);
      park(park_reason::waiting_for_key);
      vm_.waiting_for_input.store(0, std::memory_order_relaxed);
    } else {
      advance(quiet_wait_us, true);
    }
  }

  void key_test() override { advance(virtual_poll_cost_us, false); }

  void timer_read(std::uint32_t changes) override {
    advance(timer_quiet_.quiet(changes) ? quiet_wait_us : virtual_poll_cost_us, false);
  }

  void key_found() override { quiet_.reset(); }

  void program_ended(int code) override {
    vm_.exit_code.store(code);
    vm_.parked_why.store(park_reason::ended);
    vm_.parked_grant.store(my_grant_, std::memory_order_release);
    wake_all(vm_.parked_grant);
  }

 private:
  // Moves the clock on by us, parking at every deadline the driver set; true if a key ended it.
  bool advance(std::int64_t us, bool wake_on_key) {
    std::int64_t target = now_us() + us;
    for (;;) {
      if (wake_on_key && keys_waiting(vm_) > 0) return true;
      const std::int64_t deadline = vm_.deadline_us.load(std::memory_order_relaxed);
      if (target <= deadline) {
        vm_.virtual_time_us.store(target, std::memory_order_relaxed);
        return false;
      }
      vm_.virtual_time_us.store(std::max(deadline, now_us()), std::memory_order_relaxed);
      park(park_reason::deadline);
    }
  }

  // Hands control to the driver until its next grant. After a command's program has run on this
  // clock, my_grant_ is behind the driver's: the first park then only catches up with the grant
  // the driver is waiting on, and the program goes on under it.
  void park(park_reason why) {
    serve_requests();
    vm_.parked_why.store(why);
    vm_.parked_grant.store(my_grant_, std::memory_order_release);
    wake_all(vm_.parked_grant);
    for (;;) {
      const std::uint32_t g = vm_.grant.load(std::memory_order_acquire);
      if (g != my_grant_) {
        my_grant_ = g;
        break;
      }
      wait_on(vm_.grant, g, -1);
    }
    vm_.parked_why.store(park_reason::running);
    if (vm_.stop_requested.load() != 0) throw program_exit{0};
  }

  video_memory& vm_;
  std::uint32_t my_grant_ = 0;
  quiet_counter quiet_, timer_quiet_;
  std::int64_t owed_ns_ = 0;
};

}  // namespace

std::unique_ptr<clock> make_real_clock(video_memory& vm) {
  return std::make_unique<real_clock>(vm);
}
std::unique_ptr<clock> make_virtual_clock(video_memory& vm) {
  return std::make_unique<virtual_clock>(vm);
}

}  // namespace platform
