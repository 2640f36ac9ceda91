#include "platform/keys.h"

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

}  // namespace platform
