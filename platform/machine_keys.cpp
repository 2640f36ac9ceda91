// The keyboard, the clock and random numbers.

#include <cstring>

#include "platform/convert.h"
#include "platform/keys.h"
#include "platform/machine.h"
#include "platform/machine_state.h"

namespace platform {

std::string machine::poll_key() {
  const std::uint32_t head = vm_.key_head.load(std::memory_order_acquire);
  if (ring_still_empty(head)) {
    clock_.empty_poll(polled_changes());
    return {};
  }
  pass_over_mouse();
  if (s_->pending_scan >= 0) {
    const char scan = static_cast<char>(s_->pending_scan);
    s_->pending_scan = -1;
    return std::string(1, scan);
  }
  if (keys_waiting(vm_) == 0) {
    ring_found_empty(head);
    clock_.empty_poll(polled_changes());
    return {};
  }
  clock_.key_found();
  const std::uint8_t first = take_key_byte(vm_);
  std::string key(1, static_cast<char>(first));
  if (first == 0 && keys_waiting(vm_) > 0) key.push_back(static_cast<char>(take_key_byte(vm_)));
  return key;
}

int machine::read_key() {
  if (s_->pending_scan >= 0) {
    const int scan = s_->pending_scan;
    s_->pending_scan = -1;
    return scan;
  }
  pass_over_mouse();
  while (keys_waiting(vm_) == 0) {
    changed();  // what was drawn before the wait is shown
    publish_changes();
    clock_.wait_for_key();
    pass_over_mouse();
  }
  clock_.key_found();
  const std::uint8_t first = take_key_byte(vm_);
  if (first == 0 && keys_waiting(vm_) > 0) s_->pending_scan = take_key_byte(vm_);
  return first;
}

bool machine::key_pressed() {
  const std::uint32_t head = vm_.key_head.load(std::memory_order_acquire);
  if (!ring_still_empty(head)) {
    pass_over_mouse();
    if (s_->pending_scan >= 0 || keys_waiting(vm_) > 0) {
      clock_.key_found();
      return true;
    }
    ring_found_empty(head);
  }
  polled_changes();  // a loop that only tests for keys, drawing nothing more, shows it all
  clock_.key_test();
  return false;
}

bool machine::input_waiting() const {
  return s_->pending_scan >= 0 || keys_waiting(vm_) > 0 ||
         (vm_.mouse_wanted.load(std::memory_order_relaxed) != 0 && mouse_waiting(vm_));
}

void machine::use_mouse() { vm_.mouse_wanted.store(1, std::memory_order_release); }

machine::input machine::poll_input() {
  // The second half of a key goes before the mouse, so the two halves are not parted.
  if (s_->pending_scan < 0 && mouse_waiting(vm_)) {
    clock_.key_found();
    return {{}, take_mouse(vm_)};
  }
  return {poll_key(), std::nullopt};
}

std::optional<mouse_event> machine::next_mouse() const {
  if (s_->pending_scan >= 0 || vm_.mouse_wanted.load(std::memory_order_relaxed) == 0 ||
      !mouse_waiting(vm_))
    return std::nullopt;
  return peek_mouse(vm_);
}

// A drawing loop polls once a point: one atomic load while nothing comes in, where the whole look
// (the mouse's record, the ring's two ends) takes five, each a full barrier on a page's shared
// memory. The head is read before the look, so a key that comes during it is seen next time.
bool machine::ring_still_empty(std::uint32_t head) const {
  return s_->empty_ring_known && s_->pending_scan < 0 && head == s_->empty_ring_head;
}

void machine::ring_found_empty(std::uint32_t head) {
  s_->empty_ring_known = true;
  s_->empty_ring_head = head;
}

void machine::pass_over_mouse() {
  if (s_->pending_scan >= 0) return;
  while (mouse_waiting(vm_)) take_mouse(vm_);
}

namespace {
std::int64_t microseconds(double seconds) {
  return floor_clamped(seconds * 1e6, 0, 366LL * 24 * 3600 * 1000000);
}
}  // namespace

template <typename wait>
void machine::own_wait(wait w) {
  publish_changes();
  if (vm_.pace_rate.load(std::memory_order_relaxed) == 0) {
    w();
    return;
  }
  const std::int64_t start = clock_.now_us();
  w();
  s_->pace.shift(clock_.now_us() - start);
}

void machine::sleep_seconds(double seconds) {
  own_wait([&] { clock_.sleep_us(microseconds(seconds), true); });
}

void machine::delay_ms(int milliseconds) {
  // A negative delay counts as 0, and the product is taken in 64 bits.
  own_wait(
      [&] { clock_.sleep_us(static_cast<std::int64_t>(std::max(milliseconds, 0)) * 1000, false); });
}

void machine::idle_steps(std::int64_t steps) {
  if (steps > 0) own_wait([&] { clock_.pace_ns(steps * idle_step_ns); });
}

double machine::timer_seconds() {
  const std::int64_t us = clock_.time_of_day_us();
  clock_.timer_read(polled_changes());
  return static_cast<double>(us / 10000) / 100.0;
}

float machine::random_unit() { return s_->random.next_unit(); }

void machine::seed_random(double value) { s_->random.seed(value); }

}  // namespace platform
