// A bounded orbit of 16000 steps (C = .3 + .3i, the maximum raised twice) with its red trace
// lines: through the program on the virtual clock, beside the bare iteration with its pixel
// conversions and flight tests and no platform calls (the limit). The orbit screen's redraw,
// which every orbit of the first benchmark includes, is measured on its own.

#include <benchmark/benchmark.h>

#include <memory>

#include "orbitride/orbitride.h"
#include "tests/session.h"

namespace {

constexpr int orbit_steps = 16001;  // 16000 iterations counted

// The program at the x prompt with the maximum at 16000.
std::unique_ptr<testing_support::session> orbit_session() {
  auto s = std::make_unique<testing_support::session>("orbitride");
  s->type("\ri\ri\r");
  s->idle();
  return s;
}

// Each orbit starts on a freshly drawn screen ("C"), so every run draws the same.
void bounded_orbit_with_trace_lines(benchmark::State& state) {
  auto s = orbit_session();
  for (auto _ : state) {
    s->type("c\r.3\r.3\r");
    if (s->idle() != platform::driver::outcome::idle) state.SkipWithError("the orbit did not end");
  }
  state.SetItemsProcessed(state.iterations() * orbit_steps);
}
BENCHMARK(bounded_orbit_with_trace_lines)->UseRealTime()->Unit(benchmark::kMillisecond);

void orbit_screen_redraw(benchmark::State& state) {
  auto s = orbit_session();
  for (auto _ : state) {
    s->type("c\r");
    s->idle();
  }
}
BENCHMARK(orbit_screen_redraw)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The same 16001 steps as plain arithmetic: Z^2 + C, its pixel and both flight tests.
void bare_orbit_iteration(benchmark::State& state) {
  for (auto _ : state) {
    orbitride::complex_point c{.3f, .3f};
    benchmark::DoNotOptimize(c);
    const orbitride::orbit_outcome o = orbitride::follow_orbit(c, 16000);
    benchmark::DoNotOptimize(o);
  }
  state.SetItemsProcessed(state.iterations() * orbit_steps);
}
BENCHMARK(bare_orbit_iteration)->Unit(benchmark::kMicrosecond);

}  // namespace
