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

// The real clock, except that a wait for a key nobody typed ends the program: the picture is
// done and the program waits at its cue.
class picture_clock final : public platform::clock {
 public:
  explicit picture_clock(platform::video_memory& vm)
      : vm_(vm), real_(platform::make_real_clock(vm)) {}
  std::int64_t now_us() override { return real_->now_us(); }
  std::int64_t time_of_day_us() override { return real_->time_of_day_us(); }
  bool sleep_us(std::int64_t us, bool wake_on_key) override {
    return real_->sleep_us(us, wake_on_key);
  }
  void wait_for_key() override {
    if (platform::keys_waiting(vm_) == 0) throw platform::program_exit{0};
  }
  void pace_ns(std::int64_t ns) override { real_->pace_ns(ns); }
  void empty_poll(std::uint32_t changes) override { real_->empty_poll(changes); }
  void timer_read(std::uint32_t changes) override { real_->timer_read(changes); }
  void key_found() override { real_->key_found(); }
  void program_ended(int code) override { real_->program_ended(code); }

 private:
  platform::video_memory& vm_;
  std::unique_ptr<platform::clock> real_;
};

// The whole program from its start: Enter on the credits, Enter on the explanation, then the
// first picture; it ends where it would wait for a key.
void one_picture_real_clock(benchmark::State& state) {
  auto vm = std::make_unique<platform::video_memory>();
  testing_support::ending_host host;
  for (auto _ : state) {
    platform::reset_video_memory(*vm);
    const std::string keys = "\r\r";
    platform::push_key(*vm, reinterpret_cast<const std::uint8_t*>(keys.data()),
                       static_cast<std::uint32_t>(keys.size()));
    picture_clock clock(*vm);
    platform::machine m(*vm, clock, host, "fernplot");
    try {
      fernplot::entry(m);
    } catch (const platform::program_exit&) {
    }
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
