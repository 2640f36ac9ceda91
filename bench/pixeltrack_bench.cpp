// The default region (the whole set) as a 50 x 50 grid: through the program's dots display, with
// its text printing and scrolling and a keyboard poll after every iteration, and the picture;
// beside the bare iteration of the same grid with no platform calls (the limit).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "pixeltrack/pixeltrack.h"
#include "platform/clock.h"
#include "platform/machine.h"
#include "tests/session.h"

namespace {

constexpr int grid = 50;
const float x_corner = -1.5f, y_corner = -1.0f, side = 2.0f;

// The iterations of the whole grid, one dot each.
std::int64_t grid_iterations() {
  const float spacing = pixeltrack::single(static_cast<double>(side) / grid);
  std::int64_t n = 0;
  for (int r = 1; r <= grid; ++r)
    for (int c = 1; c <= grid; ++c) {
      float zr = 0, zi = 0;
      const float cr = pixeltrack::grid_coordinate(c, spacing, x_corner);
      const float ci = pixeltrack::grid_coordinate(r, spacing, y_corner);
      pixeltrack::repetition_test repetition;
      for (int count = 0; count < pixeltrack::max_iterations;) {
        const pixeltrack::new_value z = pixeltrack::iterate(zr, zi, cr, ci);
        ++n;
        if (repetition.repeats(z.hyp2) || pixeltrack::escaped(z.hyp2)) break;
        ++count;
        zr = z.xn;
        zi = z.yn;
      }
    }
  return n;
}

// The program from its title: the defaults with Points 50, the dots display, the picture.
void dots_display_50x50(benchmark::State& state) {
  auto vm = std::make_unique<platform::video_memory>();
  for (auto _ : state) {
    // Ends at the picture's "<Enter>", where the program polls with nothing drawn.
    testing_support::run_until_unanswered(*vm, pixeltrack::entry, "pixeltrack", "\r\r\r\r50\rd\r");
    benchmark::DoNotOptimize(vm->pixels[200][296]);
  }
  state.SetItemsProcessed(state.iterations() * grid_iterations());
}
BENCHMARK(dots_display_50x50)->Unit(benchmark::kMillisecond);

// The same 2500 points as plain arithmetic: nothing printed, polled or drawn.
void bare_iteration_50x50(benchmark::State& state) {
  const float spacing = pixeltrack::single(static_cast<double>(side) / grid);
  for (auto _ : state) {
    int sum = 0;
    for (int r = 1; r <= grid; ++r)
      for (int c = 1; c <= grid; ++c)
        sum += pixeltrack::point_count(pixeltrack::grid_coordinate(c, spacing, x_corner),
                                       pixeltrack::grid_coordinate(r, spacing, y_corner))
                   .count;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * grid_iterations());
}
BENCHMARK(bare_iteration_50x50)->Unit(benchmark::kMillisecond);

}  // namespace
