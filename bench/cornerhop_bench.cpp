// The hexagon game, which has no pause, draws as fast as the platform lets it: its points per
// second through the platform beside the same arithmetic with no platform calls (the limit). The
// classic game at speed 3 shows the real clock's pacing.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <thread>
#include <vector>

#include "cornerhop/cornerhop.h"
#include "platform/clock.h"
#include "platform/convert.h"
#include "platform/machine.h"
#include "platform/random.h"
#include "tests/session.h"

namespace {

// The program, started and waiting at the hexagon game's first key.
std::unique_ptr<testing_support::session> hexagon_session() {
  auto s = std::make_unique<testing_support::session>("cornerhop");
  s->idle();
  s->type("h");
  s->idle();
  s->type(" ");
  return s;
}

// On the virtual clock each point costs exactly one keyboard poll of program time, so a stretch of
// program time is an exact number of points; the wall time is what the platform spends on them.
void hexagon_game_virtual_clock(benchmark::State& state) {
  auto s = hexagon_session();
  constexpr std::int64_t points = 100000;
  for (auto _ : state) s->pass_us(points * platform::virtual_poll_cost_us);
  state.SetItemsProcessed(state.iterations() * points);
}
BENCHMARK(hexagon_game_virtual_clock)->UseRealTime()->Unit(benchmark::kMillisecond);

// The real clock, as in a window: the clock counts the game's polls, one a point.
class counting_clock final : public platform::clock {
 public:
  explicit counting_clock(platform::video_memory& vm) : real_(platform::make_real_clock(vm)) {}
  std::int64_t now_us() override { return real_->now_us(); }
  std::int64_t time_of_day_us() override { return real_->time_of_day_us(); }
  bool sleep_us(std::int64_t us, bool wake_on_key) override {
    return real_->sleep_us(us, wake_on_key);
  }
  void wait_for_key() override { real_->wait_for_key(); }
  void pace_ns(std::int64_t ns) override { real_->pace_ns(ns); }
  void empty_poll(std::uint32_t changes) override {
    polls.fetch_add(1, std::memory_order_relaxed);
    real_->empty_poll(changes);
  }
  void timer_read(std::uint32_t changes) override { real_->timer_read(changes); }
  void key_found() override { real_->key_found(); }
  void program_ended(int code) override { real_->program_ended(code); }
  std::atomic<std::int64_t> polls{0};

 private:
  std::unique_ptr<platform::clock> real_;
};

using testing_support::ending_host;

void push(platform::video_memory& vm, char key) {
  const auto byte = static_cast<std::uint8_t>(key);
  platform::push_key(vm, &byte, 1);
}

// Points per second of a game on the real clock, as in a window: the game's keys typed, then
// the polls (one a point) counted over stretches of wall time.
void game_on_real_clock(benchmark::State& state, std::initializer_list<char> keys) {
  auto vm = std::make_unique<platform::video_memory>();
  platform::reset_video_memory(*vm);
  counting_clock clk(*vm);
  ending_host host;
  std::thread program([&] {
    try {
      platform::machine m(*vm, clk, host, "cornerhop");
      cornerhop::entry(m);
    } catch (const platform::program_exit&) {
    }
  });
  for (char key : keys) push(*vm, key);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // into the game's loop
  std::int64_t points = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    const std::int64_t p0 = clk.polls.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const std::int64_t p1 = clk.polls.load();
    const auto t1 = std::chrono::steady_clock::now();
    points += p1 - p0;
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  state.SetItemsProcessed(points);
  push(*vm, '\x1b');
  push(*vm, 'q');
  program.join();
}

void hexagon_game_real_clock(benchmark::State& state) { game_on_real_clock(state, {'h', ' '}); }
BENCHMARK(hexagon_game_real_clock)->UseManualTime()->Unit(benchmark::kMillisecond);

// The classic game at the default speed 3: three thousand idle steps a point, so its rate is the
// pacing's (the browser edition's pacing is held to it).
void classic_game_speed_3_real_clock(benchmark::State& state) {
  game_on_real_clock(state, {'p', ' '});
}
BENCHMARK(classic_game_speed_3_real_clock)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0);

// The limit: the same corner choice, move and rounding to a pixel, stored into a plain buffer.
void hexagon_game_bare(benchmark::State& state) {
  std::vector<std::uint8_t> pixels(640 * 350);
  platform::random_sequence random;
  cornerhop::point p{250, 100};
  for (auto _ : state) {
    int x = 0, y = 0;
    platform::to_pixel(p.x, x);
    platform::to_pixel(p.y, y);
    if (x >= 0 && x < 638 && y >= 0 && y < 348)
      pixels[static_cast<std::size_t>(y + 1) * 640 + x + 1] = 15;
    p = cornerhop::hexagon_move(cornerhop::pick_corner(random.next_unit(), 6), p);
    benchmark::DoNotOptimize(p);
  }
  benchmark::DoNotOptimize(pixels.data());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(hexagon_game_bare);

}  // namespace
