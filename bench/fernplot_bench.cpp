// One picture of fernplot, four views of 25 000 moves: through the program with the real clock
// (as in a window), through the program on the virtual clock (as in tests and headless runs), and
// the same moves as bare arithmetic with no platform calls (the limit).

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fernplot/fernplot.h"
#include "platform/clock.h"
#include "platform/machine.h"
#include "platform/random.h"
#include "tests/session.h"

namespace {

constexpr std::int64_t moves_per_picture = 4 * fernplot::moves_per_view;

// The whole program from its start: Enter on the credits, Enter on the explanation, then the
// first picture; it ends where it would wait for a key.
void one_picture_real_clock(benchmark::State& state) {
  auto vm = std::make_unique<platform::video_memory>();
  for (auto _ : state) {
    testing_support::run_until_unanswered(*vm, fernplot::entry, "fernplot", "\r\r", true);
    benchmark::DoNotOptimize(vm->pixels[305][380]);
  }
  state.SetItemsProcessed(state.iterations() * moves_per_picture);
}
BENCHMARK(one_picture_real_clock)->Unit(benchmark::kMillisecond);

// In a session on the virtual clock, which a test drives from another thread.
void one_picture_virtual_clock(benchmark::State& state) {
  for (auto _ : state) {
    testing_support::session s("fernplot");
    s.type("\r\r");
    s.idle();
    benchmark::DoNotOptimize(s.pixel(380, 305));
  }
  state.SetItemsProcessed(state.iterations() * moves_per_picture);
}
BENCHMARK(one_picture_virtual_clock)->UseRealTime()->Unit(benchmark::kMillisecond);

// The limit: the same 100 000 moves (selection, transformation, projection, placing, plot test)
// stored into a plain buffer.
void one_picture_bare(benchmark::State& state) {
  std::vector<std::uint8_t> pixels(640 * 350);
  platform::random_sequence random;
  int transform = 0;
  for (auto _ : state) {
    for (const fernplot::view& v : fernplot::views) {
      const fernplot::axes a = fernplot::view_axes(v);
      fernplot::point3 p;
      for (std::int32_t move = 1; move <= fernplot::moves_per_view; ++move) {
        transform = fernplot::select_transform(static_cast<double>(random.next_unit()), transform);
        p = fernplot::apply_transform(transform, p);
        int x = 0, y = 0;
        if (fernplot::fern_pixel(fernplot::project(p, a), x, y))
          pixels[static_cast<std::size_t>(y) * 640 + static_cast<std::size_t>(x)] =
              static_cast<std::uint8_t>(v.colour);
      }
    }
    benchmark::DoNotOptimize(pixels.data());
  }
  state.SetItemsProcessed(state.iterations() * moves_per_picture);
}
BENCHMARK(one_picture_bare)->Unit(benchmark::kMillisecond);

}  // namespace
