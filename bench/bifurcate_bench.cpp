// One full bifurcation diagram (650 columns, B from 0.956 by .006): through the program on a
// clock that never waits (computing and drawing alone), through the program on the real clock
// (with its pauses), and the bare arithmetic of its columns as the limit.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "bifurcate/bifurcate.h"
#include "platform/clock.h"
#include "platform/machine.h"
#include "tests/session.h"

namespace {

// The credit screen left with Enter, the frame and one full diagram, up to its "<Enter>" wait.
void run_full_diagram(benchmark::State& state, bool real_clock) {
  auto vm = std::make_unique<platform::video_memory>();
  for (auto _ : state) {
    testing_support::run_until_unanswered(*vm, bifurcate::entry, "bifurcate", "\r", real_clock);
    benchmark::DoNotOptimize(vm->pixels[169][300]);
  }
  state.SetItemsProcessed(state.iterations() *
                          (bifurcate::end_column - bifurcate::first_column + 1));
}

// Computing and drawing alone: the clock never waits.
void full_diagram_without_waits(benchmark::State& state) { run_full_diagram(state, false); }
BENCHMARK(full_diagram_without_waits)->Unit(benchmark::kMillisecond);

// As a window shows it, on the real clock: with the pause of 4 ms after each column, and key tests
// in the columns beyond B = 4 (which draw nothing) not taken for a wait.
void full_diagram_real_clock(benchmark::State& state) { run_full_diagram(state, true); }
BENCHMARK(full_diagram_real_clock)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same 650 columns as plain arithmetic: B added up, 256 values a column at most, each row and
// its plot test, with nothing drawn. This is the floor the program is measured against.
void bare_diagram_arithmetic(benchmark::State& state) {
  for (auto _ : state) {
    std::int64_t sum = 0;
    double b = bifurcate::full_b_start;
    for (std::int32_t column = bifurcate::first_column; column <= bifurcate::end_column; ++column) {
      b = b + bifurcate::full_b_step;
      double population = 0.5;
      std::int16_t iteration = 0;
      do {
        population = (b * population) * (1 - population);
        const std::int32_t y = bifurcate::population_row(population);
        if (bifurcate::is_plotted(iteration, y, column)) sum += y + column;
        iteration = static_cast<std::int16_t>(iteration + 1);
      } while (!bifurcate::column_done(population, iteration));
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() *
                          (bifurcate::end_column - bifurcate::first_column + 1));
}
BENCHMARK(bare_diagram_arithmetic)->Unit(benchmark::kMillisecond);

}  // namespace
