// One full pass of the Koch snowflake's level 8 (196 608 lines, 65 535 replaced segments): drawn
// through the platform as the program draws it, with the key test after every child of depth 2
// or more, beside the same recursion that computes the points and their pixels with no platform
// call at all (the limit).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "kochdraw/kochdraw.h"
#include "platform/clock.h"
#include "platform/machine.h"
#include "tests/session.h"

namespace {

constexpr std::int64_t level_8_lines = 3LL << 16;

// The window's clock: a key test that finds nothing costs what it costs there.
void level_8_pass_drawn(benchmark::State& state) {
  auto vm = std::make_unique<platform::video_memory>();
  platform::reset_video_memory(*vm);
  std::unique_ptr<platform::clock> clock = platform::make_real_clock(*vm);
  testing_support::ending_host host;
  platform::machine m(*vm, *clock, host, "kochdraw");
  m.open_graphics();
  kochdraw::koch_curve curve(m);
  for (auto _ : state) {
    m.clear_graphics();
    curve.level = 8;
    curve.draw_level();
    benchmark::DoNotOptimize(vm->pixels[40][320]);
  }
  state.SetItemsProcessed(state.iterations() * level_8_lines);
  state.counters["lines"] = static_cast<double>(curve.lines_drawn() / state.iterations());
}
BENCHMARK(level_8_pass_drawn)->Unit(benchmark::kMillisecond);

// The limit: the generator walked by the same turtle, each bottom-level point taken to its pixel,
// nothing drawn and no key test.
struct bare_curve {
  kochdraw::turtle t;
  std::int64_t sum = 0;

  void segment(double x1, double y1, double x2, double y2, int depth) {
    depth = depth - 1;
    kochdraw::generator_points_row px{}, py{};
    kochdraw::walk_generator(t, x1, y1, x2, y2, px, py);
    for (std::size_t i = 0; i <= 3; ++i) {
      if (depth > 0) {
        segment(px[i], py[i], px[i + 1], py[i + 1], depth);
      } else {
        sum += kochdraw::screen_x(px[i]) + kochdraw::screen_y(py[i]) +
               kochdraw::screen_x(px[i + 1]) + kochdraw::screen_y(py[i + 1]);
      }
    }
  }
};

void level_8_points_only(benchmark::State& state) {
  for (auto _ : state) {
    bare_curve c;
    c.segment(-150, -75, 0, 185, 8);
    c.segment(0, 185, 150, -75, 8);
    c.segment(150, -75, -150, -75, 8);
    benchmark::DoNotOptimize(c.sum);
  }
  state.SetItemsProcessed(state.iterations() * level_8_lines);
}
BENCHMARK(level_8_points_only)->Unit(benchmark::kMillisecond);

}  // namespace
