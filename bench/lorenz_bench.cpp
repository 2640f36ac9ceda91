// lorenz at its fastest speed with its pauses taken out: integration steps per second through the
// program, drawing each step in the butterfly view, in x against time, in the turning view, in the
// distance view and with the fading trail, beside the bare integration of the two runs with no
// platform calls (the limit).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "lorenz/lorenz.h"
#include "platform/clock.h"
#include "platform/machine.h"
#include "tests/session.h"

namespace {

// A clock on which the pauses between frames take no time. After `frames` of them it types Q, and
// the credit screen's first empty poll ends the run. It counts the frames.
class hurrying_clock final : public platform::clock {
 public:
  hurrying_clock(platform::video_memory& vm, int frames) : vm_(vm), frames_left_(frames) {}
  std::int64_t now_us() override { return time_us_; }
  std::int64_t time_of_day_us() override { return time_us_; }
  bool sleep_us(std::int64_t us, bool) override {
    time_us_ += us;
    ++frames;
    if (--frames_left_ == 0) {
      const auto q = static_cast<std::uint8_t>('q');
      platform::push_key(vm_, &q, 1);
      quitting_ = true;
    }
    return false;
  }
  void wait_for_key() override { throw platform::program_exit{0}; }
  void pace_ns(std::int64_t) override {}
  void empty_poll(std::uint32_t) override {
    if (quitting_ && platform::keys_waiting(vm_) == 0) throw platform::program_exit{0};
  }
  void timer_read(std::uint32_t) override {}
  void key_found() override {}
  void program_ended(int) override {}
  std::int64_t frames = 0;

 private:
  platform::video_memory& vm_;
  int frames_left_;
  bool quitting_ = false;
  std::int64_t time_us_ = platform::virtual_start_us;
};

// The title's Enter, the fastest speed, then the view key as often as the view needs.
void run_frames(benchmark::State& state, const std::string& view_keys) {
  constexpr int frames = 1000;
  auto vm = std::make_unique<platform::video_memory>();
  std::int64_t steps = 0;
  for (auto _ : state) {
    platform::reset_video_memory(*vm);
    const std::string keys = "\rfffff" + view_keys;
    platform::push_key(*vm, reinterpret_cast<const std::uint8_t*>(keys.data()),
                       static_cast<std::uint32_t>(keys.size()));
    hurrying_clock clock(*vm, frames);
    testing_support::ending_host host;
    {
      platform::machine m(*vm, clock, host, "lorenz");
      try {
        lorenz::entry(m);
      } catch (const platform::program_exit&) {
      }
    }
    // Every frame of the picture takes the steps of the fastest speed.
    steps += clock.frames * lorenz::pace_of(lorenz::fastest).steps_per_frame;
    benchmark::DoNotOptimize(vm->pixels[100][100]);
  }
  state.SetItemsProcessed(steps);
}

void drawing_butterfly(benchmark::State& state) { run_frames(state, ""); }
BENCHMARK(drawing_butterfly)->Unit(benchmark::kMillisecond);

void drawing_x_against_time(benchmark::State& state) { run_frames(state, "vvv"); }
BENCHMARK(drawing_x_against_time)->Unit(benchmark::kMillisecond);

void drawing_turning_view(benchmark::State& state) { run_frames(state, "vvvv"); }
BENCHMARK(drawing_turning_view)->Unit(benchmark::kMillisecond);

// The distance view fits its line every frame and redraws while the line changes.
void drawing_distance_view(benchmark::State& state) { run_frames(state, "vvvvv"); }
BENCHMARK(drawing_distance_view)->Unit(benchmark::kMillisecond);

// The trail redraws its latest 12 units of time every frame.
void drawing_the_trail(benchmark::State& state) { run_frames(state, "t"); }
BENCHMARK(drawing_the_trail)->Unit(benchmark::kMillisecond);

// The same steps of both runs as bare arithmetic, with their distance: the limit.
void bare_integration(benchmark::State& state) {
  constexpr int steps = 128000;
  for (auto _ : state) {
    lorenz::state one = lorenz::start_1, two = lorenz::start_2;
    double sum = 0;
    for (int n = 0; n < steps; ++n) {
      one = lorenz::runge_kutta_step(one);
      two = lorenz::runge_kutta_step(two);
      sum += lorenz::distance(one, two);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * steps);
}
BENCHMARK(bare_integration)->Unit(benchmark::kMillisecond);

}  // namespace
