// The screen operations beside a bare loop writing the same bytes: the bare loop is the limit.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/clock.h"
#include "platform/machine.h"
#include "tests/session.h"

namespace {

struct bench_machine {
  std::unique_ptr<platform::video_memory> vm = std::make_unique<platform::video_memory>();
  std::unique_ptr<platform::clock> clk;
  testing_support::ending_host host;
  std::unique_ptr<platform::machine> m;
  explicit bench_machine(int mode) {
    platform::reset_video_memory(*vm);
    clk = platform::make_real_clock(*vm);
    m = std::make_unique<platform::machine>(*vm, *clk, host, "bench");
    m->set_screen_mode(mode);
  }
};

// The points both plot loops draw: a walk across the viewport, read from a table, so neither loop
// carries a running coordinate from one point to the next (through a call, that would cost the
// platform's loop a round trip of the coordinates between registers that the bare loop is spared).
struct point {
  float x, y;
};
const std::vector<point>& walk() {
  static const std::vector<point> points = [] {
    std::vector<point> p(4096);
    float x = 0, y = 0;
    for (point& q : p) {
      q = {x, y};
      x = x >= 600 ? 0 : x + 1.37f;
      y = y >= 330 ? 0 : y + 0.71f;
    }
    return p;
  }();
  return points;
}

void plot(benchmark::State& state) {
  bench_machine b(9);
  b.m->set_view(1, 1, 638, 340, std::nullopt, 4);
  const std::vector<point>& points = walk();
  std::size_t i = 0;
  for (auto _ : state) {
    const point& p = points[i++ % points.size()];
    b.m->plot(p.x, p.y, 15);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(plot);

void plot_bare(benchmark::State& state) {
  bench_machine b(9);
  const std::vector<point>& points = walk();
  std::size_t i = 0;
  for (auto _ : state) {
    const point& p = points[i++ % points.size()];
    b.vm->pixels[static_cast<int>(p.y) + 1][static_cast<int>(p.x) + 1] = 15;
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(plot_bare);

// The bare store with the pace's check in front of it, as plot makes it at full speed: the
// difference to plot_bare is what the check costs a plot.
void plot_bare_with_pace_check(benchmark::State& state) {
  bench_machine b(9);
  const std::vector<point>& points = walk();
  std::size_t i = 0;
  std::int64_t paced = 0;
  for (auto _ : state) {
    const point& p = points[i++ % points.size()];
    if (b.vm->pace_rate.load(std::memory_order_relaxed) == 0) [[likely]]
      b.vm->pixels[static_cast<int>(p.y) + 1][static_cast<int>(p.x) + 1] = 15;
    else
      ++paced;
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(paced);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(plot_bare_with_pace_check);

void draw_line(benchmark::State& state) {
  bench_machine b(9);
  int i = 0;
  for (auto _ : state) {
    b.m->draw_line(0, i % 350, 639, 349 - i % 350, 12);
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(draw_line);

void draw_line_bare(benchmark::State& state) {
  bench_machine b(9);
  int i = 0;
  for (auto _ : state) {
    // The same 640 pixels, stepped across the screen as a line from (0, a) to (639, 349 - a).
    const int a = i % 350, bottom = 349 - a;
    for (int x = 0; x < 640; ++x) b.vm->pixels[a + (bottom - a) * x / 639][x] = 12;
    benchmark::ClobberMemory();
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(draw_line_bare);

void print_text(benchmark::State& state) {
  bench_machine b(0);
  const std::string line(40, 'x');
  for (auto _ : state) {
    b.m->set_cursor(10, 20);
    b.m->print_text(line, platform::stay);
  }
  state.SetBytesProcessed(state.iterations() * 40);
}
BENCHMARK(print_text);

void print_text_bare(benchmark::State& state) {
  bench_machine b(0);
  for (auto _ : state) {
    // The same cells and their 8 x 14 pixels each.
    for (int c = 0; c < 40; ++c) {
      b.vm->text[9][19 + c] = {'x', 7, 0};
      for (int gy = 0; gy < 14; ++gy) std::memset(&b.vm->pixels[9 * 14 + gy][(19 + c) * 8], 7, 8);
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 40);
}
BENCHMARK(print_text_bare);

void clear_screen(benchmark::State& state) {
  bench_machine b(9);
  for (auto _ : state) b.m->clear_screen();
}
BENCHMARK(clear_screen);

void clear_screen_bare(benchmark::State& state) {
  bench_machine b(9);
  for (auto _ : state) {
    std::memset(b.vm->pixels, 0, sizeof b.vm->pixels);
    for (auto& row : b.vm->text)
      for (auto& cell : row) cell = {' ', 15, 0};
    benchmark::ClobberMemory();
  }
}
BENCHMARK(clear_screen_bare);

}  // namespace
