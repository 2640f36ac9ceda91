// One full series of growthlab, B from 0.5 to 3.999 in steps of .001 (3500 runs of 100
// generations): through the program on the virtual clock, through the program with the half-second
// waits taken out (computation and drawing alone), and the bare model arithmetic as the limit.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "growthlab/growthlab.h"
#include "platform/clock.h"
#include "platform/machine.h"
#include "tests/session.h"

namespace {

// The runs of one series from 0.5 by .001, counted the way the program steps B.
int series_runs() {
  int runs = 0;
  for (float b = 0.5f; b <= 3.999f; b = b + .001f) ++runs;
  return runs;
}

// The whole program on the virtual clock: the title, the answer "0.500" (steps of .001), and the
// series until the prompt comes back; each run ends with its half-second wait of program time.
void full_series_virtual_clock(benchmark::State& state) {
  std::int64_t program_us = 0;
  for (auto _ : state) {
    testing_support::session s("growthlab");
    const std::int64_t start = s.time_us();
    s.type("\r0.500\r");
    while (s.idle() == platform::driver::outcome::not_idle) {
    }
    program_us = s.time_us() - start;
  }
  state.SetItemsProcessed(state.iterations() * series_runs());
  state.counters["program_s"] = static_cast<double>(program_us) / 1e6;
}
BENCHMARK(full_series_virtual_clock)->UseRealTime()->Unit(benchmark::kMillisecond);

// A clock on which every reading of the time of day is 0.6 s later than the one before, so each
// half-second wait ends at its second reading: what is left is computing and drawing.
class hurrying_clock final : public platform::clock {
 public:
  explicit hurrying_clock(platform::video_memory& vm) : vm_(vm) {}
  std::int64_t now_us() override { return time_us_; }
  std::int64_t time_of_day_us() override {
    time_us_ += 600000;
    return time_us_ % (24LL * 3600 * 1000000);
  }
  bool sleep_us(std::int64_t us, bool) override {
    time_us_ += us;
    return false;
  }
  void wait_for_key() override {
    // The series is over when the program asks for a key that was never typed.
    if (platform::keys_waiting(vm_) == 0) throw platform::program_exit{0};
  }
  void pace_ns(std::int64_t) override {}
  void empty_poll(std::uint32_t) override {}
  void timer_read(std::uint32_t) override {}
  void key_found() override {}
  void program_ended(int) override {}

 private:
  platform::video_memory& vm_;
  std::int64_t time_us_ = platform::virtual_start_us;
};

using testing_support::ending_host;

void full_series_without_waits(benchmark::State& state) {
  auto vm = std::make_unique<platform::video_memory>();
  for (auto _ : state) {
    platform::reset_video_memory(*vm);
    const std::string keys = "\r0.500\r";
    platform::push_key(*vm, reinterpret_cast<const std::uint8_t*>(keys.data()),
                       static_cast<std::uint32_t>(keys.size()));
    hurrying_clock clock(*vm);
    ending_host host;
    platform::machine m(*vm, clock, host, "growthlab");
    try {
      growthlab::entry(m);
    } catch (const platform::program_exit&) {
    }
    benchmark::DoNotOptimize(vm->pixels[100][100]);
  }
  state.SetItemsProcessed(state.iterations() * series_runs());
}
BENCHMARK(full_series_without_waits)->Unit(benchmark::kMillisecond);

// The same 3500 runs as plain arithmetic: the population, its pixel row and B's step, with
// nothing drawn. This is the floor that the program's own work is measured against.
void bare_model_arithmetic(benchmark::State& state) {
  for (auto _ : state) {
    float sum = 0;
    for (float b = 0.5f; b <= 3.999f; b = b + .001f) {
      float population = 0.5f, x = 4;
      for (int g = 1; g <= 100; ++g) {
        population = growthlab::single((1.0 - static_cast<double>(population)) *
                                       static_cast<double>(population) * static_cast<double>(b));
        x = x + 5.62f;
        const float y = growthlab::single(280.0 - static_cast<double>(population) * 270.0);
        sum = sum + y + x;
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * series_runs());
}
BENCHMARK(bare_model_arithmetic)->Unit(benchmark::kMillisecond);

}  // namespace
