// Order 7, the largest (16383 segments), drawn at speed 9 with no pause: through the program on
// the virtual clock, beside the platform's line drawing alone and beside computing the order's
// screen points with no platform calls at all (the limit).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "hilbert/hilbert.h"
#include "platform/clock.h"
#include "platform/machine.h"
#include "tests/session.h"

namespace {

constexpr long long order_7_segments = 16383;

// The whole program: from order 6 on show, Enter draws order 7 at speed 9, with a keyboard poll
// after every segment and the running count, until the cue comes. The session is set up outside
// the timing.
void order_7_through_the_program(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto s = std::make_unique<testing_support::session>("hilbert");
    // An Enter typed while an order is drawn finishes it, so each waits for the cue.
    for (const char* keys : {"\r", "ffff", "\r", "\r", "\r", "\r", "\r"}) {
      s->type(keys);
      s->idle();
    }
    if (s->text_at(2, 1, 12) != "Order 6 of 7") state.SkipWithError("order 6 is not on show");
    state.ResumeTiming();
    s->type("\r");
    s->idle();
    if (s->text_at(2, 66, 14) != "16383 of 16383") state.SkipWithError("order 7 is not drawn");
    benchmark::DoNotOptimize(s->pixel(130, 306));
    state.PauseTiming();
    s.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * order_7_segments);
}
BENCHMARK(order_7_through_the_program)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same lines drawn straight on a machine, with the points computed beforehand: what the
// platform's line drawing costs.
void order_7_lines_on_the_machine(benchmark::State& state) {
  auto vm = std::make_unique<platform::video_memory>();
  platform::reset_video_memory(*vm);
  std::unique_ptr<platform::clock> clock = platform::make_real_clock(*vm);
  testing_support::ending_host host;
  platform::machine m(*vm, *clock, host, "hilbert");
  m.set_screen_mode(platform::graphics_mode);
  const auto points = hilbert::screen_points(7);
  for (auto _ : state) {
    for (std::size_t i = 1; i < points.size(); ++i)
      m.draw_line(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y, 15);
    benchmark::DoNotOptimize(vm->pixels[306][130]);
  }
  state.SetItemsProcessed(state.iterations() * order_7_segments);
}
BENCHMARK(order_7_lines_on_the_machine)->Unit(benchmark::kMillisecond);

// The limit: the order's cells and their screen points, nothing drawn.
void order_7_points_alone(benchmark::State& state) {
  for (auto _ : state) {
    const auto points = hilbert::screen_points(7);
    benchmark::DoNotOptimize(points.data());
  }
  state.SetItemsProcessed(state.iterations() * order_7_segments);
}
BENCHMARK(order_7_points_alone)->Unit(benchmark::kMillisecond);

}  // namespace
