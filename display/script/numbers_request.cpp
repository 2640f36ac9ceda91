#include "display/script/numbers_request.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/clock.h"

namespace display {

namespace {

std::int64_t monotonic_us() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

bool ask_numbers(platform::video_memory& vm, const std::string& path, bool replace,
                 std::int64_t wait_us, const std::function<bool()>& gone,
                 const std::string& program, std::string& error) {
  errno = 0;
  if (path.size() >= sizeof vm.numbers_path) {
    error = "cannot write " + path + ": the path is too long";
    return false;
  }
  std::memcpy(vm.numbers_path, path.c_str(), path.size() + 1);
  vm.numbers_replace = replace ? 1 : 0;
  vm.numbers_in_memory = 0;
  const std::uint32_t asked = vm.numbers_asked.load(std::memory_order_relaxed) + 1;
  vm.numbers_asked.store(asked, std::memory_order_release);
  platform::wake_all(vm.key_head);
  const std::int64_t until = monotonic_us() + wait_us;
  for (std::uint32_t answered = vm.numbers_answered.load(std::memory_order_acquire);
       answered != asked; answered = vm.numbers_answered.load(std::memory_order_acquire)) {
    const std::int64_t left = until - monotonic_us();
    if (left <= 0 || gone()) {
      error = program + " is busy and gave no numbers";
      return false;
    }
    // A short wait at a time, so a program that ends meanwhile is seen.
    platform::wait_on(vm.numbers_answered, answered, std::min<std::int64_t>(left, 50000));
  }
  if (vm.numbers_written != 0) return true;
  errno = vm.numbers_error;
  error = vm.numbers_reply;
  return false;
}

}  // namespace display
