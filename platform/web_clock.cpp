// The real clock of the browser edition. The program runs on the page's own thread, so nothing
// may block there: every sleep and key wait hands control back to the browser (Asyncify unwinds
// the program's stack and rewinds it when the wait is over), and a program that draws without
// ever waiting yields once per display frame, so the picture grows on the screen as it is drawn
// and the page stays responsive. The pacing is the native real clock's: the same idle step, the
// same owed pauses paid in one sleep, the same quiet polls that wait for a key.

#include <emscripten.h>
#include <time.h>

#include <algorithm>

#include "platform/clock.h"
#include "platform/keys.h"
#include "platform/quiet_counter.h"
#include "platform/time_of_day.h"

// The JavaScript halves of the clock's waits; the formatter would break their JavaScript.
// clang-format off
// Waits for timeout_ms (negative: no limit) or, with wake_on_key, until the page types a key.
// The page's display hears of every wait (onChaoslabWait), so it shows what was drawn.
EM_ASYNC_JS(void, chaoslab_browser_wait, (double timeout_ms, int wake_on_key), {
  await new Promise((resolve) => {
    let timer = 0;
    const wake = () => {
      if (timer) clearTimeout(timer);
      if (Module.chaoslabKeyWaiter === wake) Module.chaoslabKeyWaiter = null;
      resolve();
    };
    if (timeout_ms >= 0) timer = setTimeout(wake, timeout_ms);
    if (wake_on_key) Module.chaoslabKeyWaiter = wake;
    if (Module.onChaoslabWait) Module.onChaoslabWait();
  });
});

// Gives the browser one turn of its event loop and comes straight back: a posted message, which
// (unlike a timer) no browser delays by a minimum of milliseconds. Some browsers (Firefox) let a
// stream of such messages starve their display frames: when the frame asked for at an earlier
// yield is more than two frames late, this yield waits for it, so the screen shows as it grows.
EM_ASYNC_JS(void, chaoslab_browser_yield, (), {
  await new Promise((resolve) => {
    if (!Module.chaoslabYieldChannel) {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => {
        const r = Module.chaoslabYieldResolve;
        Module.chaoslabYieldResolve = null;
        if (r) r();
      };
      Module.chaoslabYieldChannel = channel;
      Module.chaoslabFrameAsked = -1;
    }
    const now = performance.now();
    if (Module.chaoslabFrameAsked < 0) {
      Module.chaoslabFrameAsked = now;
      requestAnimationFrame(() => {
        Module.chaoslabFrameAsked = -1;
        const r = Module.chaoslabFrameResolve;
        Module.chaoslabFrameResolve = null;
        if (r) r();
      });
    }
    if (now - Module.chaoslabFrameAsked > 20) {
      Module.chaoslabFrameResolve = resolve;
    } else {
      Module.chaoslabYieldResolve = resolve;
      Module.chaoslabYieldChannel.port2.postMessage(0);
    }
    if (Module.onChaoslabWait) Module.onChaoslabWait();
  });
});

// A key arrived: a wait that a key ends is over. Called from inside a call into the module, so
// the wait ends after that call has returned, never inside it.
EM_JS(void, chaoslab_browser_wake, (), {
  const w = Module.chaoslabKeyWaiter;
  if (w) {
    Module.chaoslabKeyWaiter = null;
    queueMicrotask(w);
  }
});
// clang-format on

namespace platform {

// ---------------------------------------------------------------- blocking on shared words

// In the page the only word anyone waits on is the key ring's head, and only the clock below
// waits on it; a key pushed into the ring ends that wait.
void wait_on(std::atomic<std::uint32_t>& word, std::uint32_t expected, std::int64_t timeout_us) {
  if (word.load(std::memory_order_acquire) != expected) return;
  chaoslab_browser_wait(timeout_us < 0 ? -1.0 : static_cast<double>(timeout_us) / 1000.0, 1);
}

void wake_all(std::atomic<std::uint32_t>&) { chaoslab_browser_wake(); }

namespace {

// A program that draws without waiting yields at least this often: twice a 60 Hz frame, so no
// frame of the display passes without a look at the screen.
constexpr std::int64_t yield_every_us = 8000;
// Calls between two looks at the time, so a tight drawing loop pays little for the looking.
constexpr int calls_per_look = 64;
// A program that has done nothing but poll for a key, quietly, for this many waits (a second)
// can only be ended by a key, which ends any wait at once: its waits then grow to
// long_poll_wait_us, so the page wakes ten times a second instead of a hundred (each wake of a page
// costs a little of a core). A timer read, a sleep, a pause or a key starts the count again.
constexpr int quiet_waits_before_long = 100;
constexpr std::int64_t long_poll_wait_us = 100000;

std::int64_t page_time_us() { return static_cast<std::int64_t>(emscripten_get_now() * 1000.0); }

std::uint64_t polls_so_far = 0;  // the page's one thread counts and reads

class browser_clock final : public clock {
 public:
  explicit browser_clock(video_memory& vm) : vm_(vm), last_yield_us_(page_time_us()) {}

  std::int64_t now_us() override { return page_time_us(); }

  std::int64_t time_of_day_us() override { return local_time_of_day_us(); }

  bool sleep_us(std::int64_t us, bool wake_on_key) override {
    quiet_waits_ = 0;
    return wait_us(us, wake_on_key);
  }

  void wait_for_key() override {
    vm_.waiting_for_input.store(1, std::memory_order_relaxed);
    while (keys_waiting(vm_) == 0) {
      chaoslab_browser_wait(-1, 1);
      yielded();
    }
    vm_.waiting_for_input.store(0, std::memory_order_relaxed);
  }

  void pace_ns(std::int64_t ns) override {
    // Pauses below the sleep granularity are owed and paid in one sleep; time overslept (a
    // browser's timers run late by milliseconds) is credited, within limits, so the average rate
    // stays exact.
    quiet_waits_ = 0;
    debt_ns_ += ns;
    if (debt_ns_ < 1000000) {
      tick();
      return;
    }
    const std::int64_t start = page_time_us();
    wait_us(debt_ns_ / 1000, false);
    debt_ns_ -= (page_time_us() - start) * 1000;
    debt_ns_ = std::max<std::int64_t>(debt_ns_, -5000000);
  }

  void empty_poll(std::uint32_t changes) override {
    ++polls_so_far;
    if (!quiet_.quiet(changes)) {
      quiet_waits_ = 0;
      tick();
      return;
    }
    vm_.waiting_for_input.store(1, std::memory_order_relaxed);
    wait_us(quiet_waits_ < quiet_waits_before_long ? real_poll_wait_us : long_poll_wait_us, true);
    if (quiet_waits_ < quiet_waits_before_long) ++quiet_waits_;
    vm_.waiting_for_input.store(0, std::memory_order_relaxed);
  }

  // A drawing loop's test for a key never waits, but it is where such a loop gives the page its
  // turn once a frame.
  void key_test() override {
    quiet_waits_ = 0;
    tick();
  }

  void timer_read(std::uint32_t changes) override {
    quiet_waits_ = 0;
    if (timer_quiet_.quiet(changes))
      wait_us(real_timer_wait_us, false);
    else
      tick();
  }

  void key_found() override {
    quiet_.reset();
    quiet_waits_ = 0;
    tick();
  }

  void program_ended(int) override {}

 private:
  bool wait_us(std::int64_t us, bool wake_on_key) {
    const std::int64_t end = page_time_us() + us;
    for (;;) {
      if (wake_on_key && keys_waiting(vm_) > 0) return true;
      const std::int64_t left = end - page_time_us();
      if (left <= 0) {
        // A sleep of nothing still gives the page its turn when a frame is due.
        look_at_time();
        return false;
      }
      chaoslab_browser_wait(static_cast<double>(left) / 1000.0, wake_on_key ? 1 : 0);
      yielded();
    }
  }

  // Called on every poll and pause: now and then, a look at the time.
  void tick() {
    if (++calls_ >= calls_per_look) look_at_time();
  }

  void look_at_time() {
    calls_ = 0;
    if (page_time_us() - last_yield_us_ < yield_every_us) return;
    chaoslab_browser_yield();
    yielded();
  }

  // Back from the browser: what the page asked for meanwhile (the numbers) is answered first.
  void yielded() {
    calls_ = 0;
    last_yield_us_ = page_time_us();
    serve_requests();
  }

  video_memory& vm_;
  quiet_counter quiet_, timer_quiet_;
  std::int64_t debt_ns_ = 0;
  std::int64_t last_yield_us_;
  int calls_ = 0;
  int quiet_waits_ = 0;  // quiet polls in a row that waited, with nothing else between
};

}  // namespace

std::unique_ptr<clock> make_real_clock(video_memory& vm) {
  return std::make_unique<browser_clock>(vm);
}

std::uint64_t real_clock_polls() { return polls_so_far; }

}  // namespace platform
