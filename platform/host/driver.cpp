#include "platform/host/driver.h"

#include "platform/clock.h"
#include "platform/keys.h"

namespace platform {

driver::driver(video_memory& vm, std::function<bool()> alive) : vm_(vm), alive_(std::move(alive)) {}

void driver::prepare(video_memory& vm, std::int64_t start_time_of_day_us) {
  vm.clock = clock_kind::virtual_time;
  vm.virtual_time_us.store(start_time_of_day_us);
  vm.deadline_us.store(start_time_of_day_us);
  vm.run_until_idle.store(0);
  vm.grant.store(0);
  vm.parked_grant.store(0);
  vm.parked_why.store(park_reason::running);
  vm.exit_code.store(0);
  vm.stop_requested.store(0);
}

bool driver::type(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    // A zero byte and the scan code after it are one key.
    const std::uint32_t n = (bytes[i] == '\0' && i + 1 < bytes.size()) ? 2 : 1;
    if (!push_key(vm_, reinterpret_cast<const std::uint8_t*>(bytes.data() + i), n)) return false;
    i += n;
  }
  return true;
}

int driver::exit_code() const { return vm_.exit_code.load(); }

driver::outcome driver::run_until_idle(std::int64_t limit_us) {
  const outcome o = run(vm_.virtual_time_us.load() + limit_us, true);
  return o == outcome::time_passed ? outcome::not_idle : o;
}

driver::outcome driver::run_for(std::int64_t us) {
  const std::int64_t deadline = vm_.virtual_time_us.load() + us;
  for (;;) {
    const outcome o = run(deadline, false);
    // A program parked for some other reason before the deadline simply runs on.
    if (o != outcome::time_passed || vm_.virtual_time_us.load() >= deadline) return o;
  }
}

driver::outcome driver::run(std::int64_t deadline_us, bool until_idle) {
  if (ended_) return outcome::ended;
  vm_.deadline_us.store(deadline_us);
  vm_.run_until_idle.store(until_idle ? 1 : 0);
  const std::uint32_t g = vm_.grant.load() + 1;
  vm_.grant.store(g, std::memory_order_release);
  wake_all(vm_.grant);
  for (;;) {
    const std::uint32_t parked = vm_.parked_grant.load(std::memory_order_acquire);
    if (parked == g) break;
    if (alive_ && !alive_()) {
      ended_ = true;
      return outcome::lost;
    }
    wait_on(vm_.parked_grant, parked, alive_ ? 20000 : -1);
  }
  switch (vm_.parked_why.load()) {
    case park_reason::ended:
      ended_ = true;
      return outcome::ended;
    case park_reason::waiting_for_key:
      return outcome::idle;
    default:
      return outcome::time_passed;
  }
}

}  // namespace platform
