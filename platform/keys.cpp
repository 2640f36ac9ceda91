#include "platform/keys.h"

#include <algorithm>

#include "platform/clock.h"

namespace platform {

std::string upper(std::string_view key) {
  std::string s(key);
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// The ring: the producer owns the head, the program the tail.

bool push_key(video_memory& vm, const std::uint8_t* bytes, std::uint32_t count) {
  const std::uint32_t head = vm.key_head.load(std::memory_order_relaxed);
  const std::uint32_t tail = vm.key_tail.load(std::memory_order_acquire);
  // Both counters run on freely and are reduced to a slot at access, so the unsigned difference is
  // the fill even after they overflow. A key goes in whole or not at all.
  if (head - tail + count > key_ring_size) return false;
  for (std::uint32_t i = 0; i < count; ++i) vm.keys[(head + i) % key_ring_size] = bytes[i];
  vm.key_head.store(head + count, std::memory_order_release);
  wake_all(vm.key_head);
  return true;
}

std::uint32_t keys_waiting(const video_memory& vm) {
  return vm.key_head.load(std::memory_order_acquire) - vm.key_tail.load(std::memory_order_relaxed);
}

std::uint8_t take_key_byte(video_memory& vm) {
  const std::uint32_t tail = vm.key_tail.load(std::memory_order_relaxed);
  const std::uint8_t byte = vm.keys[tail % key_ring_size];
  vm.key_tail.store(tail + 1, std::memory_order_release);
  return byte;
}

bool push_mouse(video_memory& vm, const mouse_event& e) {
  if (vm.mouse_wanted.load(std::memory_order_acquire) == 0) return true;
  const int x = std::clamp(e.x, 0, screen_width - 1), y = std::clamp(e.y, 0, screen_height - 1);
  const std::uint8_t record[mouse_record_size] = {
      0,
      mouse_marker,
      static_cast<std::uint8_t>(e.what),
      static_cast<std::uint8_t>(std::clamp(e.button, 0, 255)),
      static_cast<std::uint8_t>(x & 0xff),
      static_cast<std::uint8_t>(x >> 8),
      static_cast<std::uint8_t>(y & 0xff),
      static_cast<std::uint8_t>(y >> 8),
      static_cast<std::uint8_t>(static_cast<std::int8_t>(std::clamp(e.wheel, -127, 127)))};
  if (e.what == mouse_event::kind::move && keys_waiting(vm) + 2 * mouse_record_size > key_ring_size)
    return false;
  return push_key(vm, record, mouse_record_size);
}

bool mouse_waiting(const video_memory& vm) {
  const std::uint32_t tail = vm.key_tail.load(std::memory_order_relaxed);
  // The count comes first: its acquire load of the head makes the two bytes examined next valid to
  // read.
  return keys_waiting(vm) >= mouse_record_size && vm.keys[tail % key_ring_size] == 0 &&
         vm.keys[(tail + 1) % key_ring_size] == mouse_marker;
}

namespace {
mouse_event mouse_of(const std::uint8_t (&b)[mouse_record_size]) {
  mouse_event e;
  e.what = b[2] >= 1 && b[2] <= 5 ? static_cast<mouse_event::kind>(b[2]) : mouse_event::kind::click;
  e.button = b[3];
  e.x = std::clamp(b[4] | (b[5] << 8), 0, screen_width - 1);
  e.y = std::clamp(b[6] | (b[7] << 8), 0, screen_height - 1);
  e.wheel = b[8] < 128 ? b[8] : b[8] - 256;  // the byte is a signed step count
  return e;
}
}  // namespace

mouse_event take_mouse(video_memory& vm) {
  std::uint8_t b[mouse_record_size];
  for (std::uint8_t& byte : b) byte = take_key_byte(vm);
  return mouse_of(b);
}

mouse_event peek_mouse(const video_memory& vm) {
  const std::uint32_t tail = vm.key_tail.load(std::memory_order_relaxed);
  std::uint8_t b[mouse_record_size];
  for (std::uint32_t i = 0; i < mouse_record_size; ++i) b[i] = vm.keys[(tail + i) % key_ring_size];
  return mouse_of(b);
}

}  // namespace platform
