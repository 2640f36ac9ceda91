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

// Computing and drawing alone: no wait takes time, so each half-second wait is over after a few
// looks at the clock; the series ends at the prompt that follows it.
void full_series_without_waits(benchmark::State& state) {
  auto vm = std::make_unique<platform::video_memory>();
  for (auto _ : state) {
    testing_support::run_until_unanswered(*vm, growthlab::entry, "growthlab", "\r0.500\r");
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
