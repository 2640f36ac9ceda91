// The whole set at 256 iterations, the map's first picture: drawn by the program row by row
// through the platform (every pixel plotted, the keyboard polled after every row, the box and the
// status line), beside the bare computation of the same 640 x 350 escape counts and colours with
// no platform call at all, the limit. The goal: at most 1.5 times the limit, well under a second.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "mm/mm.h"
#include "platform/clock.h"
#include "platform/keys.h"
#include "platform/machine.h"
#include "tests/session.h"

namespace {

// A clock on which nothing takes time, and the run ends at the first keyboard poll that finds no
// key with nothing drawn since the poll before: the picture is done and the map waits.
class stop_when_drawn_clock final : public platform::clock {
 public:
  std::int64_t now_us() override { return 0; }
  std::int64_t time_of_day_us() override { return platform::virtual_start_us; }
  bool sleep_us(std::int64_t, bool) override { return false; }
  void wait_for_key() override { throw platform::program_exit{0}; }
  void pace_ns(std::int64_t) override {}
  void empty_poll(std::uint32_t changes) override {
    if (polled_ && changes == last_changes_) throw platform::program_exit{0};
    polled_ = true;
    last_changes_ = changes;
  }
  void timer_read(std::uint32_t) override {}
  void key_found() override {}
  void program_ended(int) override {}

 private:
  bool polled_ = false;
  std::uint32_t last_changes_ = 0;
};

void whole_set_drawn_by_the_map(benchmark::State& state) {
  auto vm = std::make_unique<platform::video_memory>();
  for (auto _ : state) {
    platform::reset_video_memory(*vm);
    const std::string keys = "\r";  // past the title screen
    platform::push_key(*vm, reinterpret_cast<const std::uint8_t*>(keys.data()),
                       static_cast<std::uint32_t>(keys.size()));
    stop_when_drawn_clock clock;
    testing_support::ending_host host;
    platform::machine m(*vm, clock, host, "mm");
    try {
      mm::entry(m);
    } catch (const platform::program_exit&) {
    }
    benchmark::DoNotOptimize(vm->pixels[175][320]);
  }
  // The bottom-left corner of the picture is one step out (blue): the whole picture was drawn.
  if (vm->pixels[335][0] != 1) state.SkipWithError("the picture was not finished");
  state.SetItemsProcessed(state.iterations() * platform::screen_width * platform::screen_height);
}
BENCHMARK(whole_set_drawn_by_the_map)->Unit(benchmark::kMillisecond);

// The same escape counts and colours into a plain array: the floor the map is measured against.
void whole_set_bare_computation(benchmark::State& state) {
  std::array<std::uint8_t, platform::screen_width> row{};
  for (auto _ : state) {
    unsigned sum = 0;
    for (int y = 0; y < platform::screen_height; ++y) {
      mm::compute_row(mm::whole_set, y, 256, row);
      sum += row[static_cast<std::size_t>(y) % row.size()];
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * platform::screen_width * platform::screen_height);
}
BENCHMARK(whole_set_bare_computation)->Unit(benchmark::kMillisecond);

}  // namespace
