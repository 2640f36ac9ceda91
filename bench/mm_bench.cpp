// The map against the plain loop, over the same views: the whole set at 32000 iterations, and a
// seahorse view 1.3E-05 wide at 20000. The map draws them as the program does (started at the
// place, every row through the pool of threads with the cardioid, bulb and periodicity tests, and
// every pixel plotted, the keyboard polled after every row); the plain loop is the old picture's
// code, one row after the other on one thread with no platform call. The goal: the map at least
// 10 times faster on all the machine's cores. The whole set at 256, the first picture, is measured
// too, and how soon Q stops the rows of a deep picture.

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "mm/mm.h"
#include "platform/clock.h"
#include "platform/keys.h"
#include "platform/machine.h"
#include "platform/row_pool.h"
#include "tests/session.h"

namespace {

struct bench_view {
  mm::view where;
  int iterations;
  const char* arguments;  // the same place, as mm's command line
};
const bench_view whole_32000{mm::whole_set, 32000, "-0.75 0 3.5 32000"};
const bench_view seahorse_20000{{-0.743643887037151, 0.13182590420533, 1.3e-05},
                                20000,
                                "-0.743643887037151 0.13182590420533 1.3e-05 20000"};
const bench_view whole_256{mm::whole_set, 256, "-0.75 0 3.5 256"};

// Pixels of the screen that differ from the plain loop's picture, leaving out the box in the middle
// and the status line.
int wrong_pixels(const platform::video_memory& vm, const bench_view& v) {
  int wrong = 0;
  std::array<std::uint8_t, platform::screen_width> row{};
  for (int y = 0; y < 336; ++y) {
    mm::compute_row(v.where, y, v.iterations, row);
    for (int x = 0; x < platform::screen_width; ++x)
      if ((x < 240 || x >= 400 || y < 131 || y >= 219) && vm.pixels[y][x] != row[x]) ++wrong;
  }
  return wrong;
}

void drawn_by_the_map(benchmark::State& state, const bench_view& v) {
  auto vm = std::make_unique<platform::video_memory>();
  for (auto _ : state) {
    testing_support::run_until_unanswered(*vm, mm::entry, "mm", "", false, v.arguments);
    benchmark::DoNotOptimize(vm->pixels[175][320]);
  }
  if (wrong_pixels(*vm, v) != 0) state.SkipWithError("the picture is not the plain loop's");
  state.counters["threads"] = platform::usable_cpus();
  state.SetItemsProcessed(state.iterations() * platform::screen_width * platform::screen_height);
}

void by_the_plain_loop(benchmark::State& state, const bench_view& v) {
  std::array<std::uint8_t, platform::screen_width> row{};
  for (auto _ : state) {
    unsigned sum = 0;
    for (int y = 0; y < platform::screen_height; ++y) {
      mm::compute_row(v.where, y, v.iterations, row);
      sum += row[static_cast<std::size_t>(y) % row.size()];
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * platform::screen_width * platform::screen_height);
}

// Q while a picture of seconds is drawn on the real clock, as in a window: the time from the key
// to the moment no row is computed any more (the goal: under 50 ms), and to the credits on the
// screen. The picture is under way for a fifth of a second first, every core on its rows.
void q_during_a_deep_picture(benchmark::State& state) {
  using std::chrono::steady_clock;
  double to_the_credits = 0;
  for (auto _ : state) {
    auto vm = std::make_unique<platform::video_memory>();
    platform::reset_video_memory(*vm);
    std::thread program([&vm] {
      const std::unique_ptr<platform::clock> clock = platform::make_real_clock(*vm);
      testing_support::ending_host host;
      platform::machine m(*vm, *clock, host, "mm", "-1.4011551890920506 0 1E-9 32000");
      try {
        mm::entry(m);
      } catch (const platform::program_exit&) {
      }
    });
    while (platform::row_pool::rows_computing() == 0) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto typed = steady_clock::now();
    const std::uint8_t q = 'q';
    platform::push_key(*vm, &q, 1);
    while (platform::row_pool::rows_computing() != 0) std::this_thread::yield();
    const auto stopped = steady_clock::now();
    while (vm->mode != 0) std::this_thread::yield();
    to_the_credits += std::chrono::duration<double>(steady_clock::now() - typed).count();
    state.SetIterationTime(std::chrono::duration<double>(stopped - typed).count());
    const std::uint8_t enter = '\r';
    platform::push_key(*vm, &enter, 1);  // the credits end, and the menu's start ends the run
    program.join();
  }
  state.counters["credits_ms"] = 1000 * to_the_credits / static_cast<double>(state.iterations());
  state.counters["threads"] = platform::usable_cpus();
}

// A flight of the program's 10 s from the whole set down to seahorse valley's mini copy, 1.3E-05
// wide, on the real clock as in the window: the program opens above the copy, takes the smallest
// box and flies in with Z. The goal: at most 12 s on three cores (taskset -c 0-2).
void flight_to_the_mini_copy(benchmark::State& state) {
  auto vm = std::make_unique<platform::video_memory>();
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    testing_support::run_until_unanswered(*vm, mm::entry, "mm", "------z", true,
                                          "-0.743643887037151 0.13182590420533 4.16E-04");
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
  }
  // The smallest box in the middle of the view above the copy: the flight's last frame.
  const mm::view to = mm::zoomed({-0.743643887037151, 0.13182590420533, 4.16e-4}, {310, 170, 8});
  const bench_view copy{to, mm::auto_iterations(to.width), ""};
  if (wrong_pixels(*vm, copy) != 0) state.SkipWithError("the last frame is not the copy's picture");
  const int frames = mm::flight_frames(mm::default_flight_seconds) + 1;
  state.counters["frames_per_second"] = frames / seconds;
  state.counters["threads"] = platform::usable_cpus();
}

BENCHMARK(flight_to_the_mini_copy)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(q_during_a_deep_picture)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(drawn_by_the_map, whole_set_32000, whole_32000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(by_the_plain_loop, whole_set_32000, whole_32000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(drawn_by_the_map, seahorse_20000, seahorse_20000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(by_the_plain_loop, seahorse_20000, seahorse_20000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(drawn_by_the_map, whole_set_256, whole_256)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(by_the_plain_loop, whole_set_256, whole_256)->Unit(benchmark::kMillisecond);

}  // namespace
