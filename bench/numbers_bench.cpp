// The numbers table written as CSV: a full table of a million rows, as lorenz fills it (eight
// doubles a row at 17 digits, the widest rows of the suite) and as cornerhop does (six columns,
// whole numbers and singles), made into text and written beside its name and renamed. The target
// is under a second for the million rows.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <string>

#include "platform/host/user_files.h"
#include "platform/numbers_table.h"

namespace {

using platform::numbers_kind;

platform::numbers_table lorenz_like() {
  platform::numbers_table t;
  t.set_columns({{"t", numbers_kind::real},
                 {"x of run 1", numbers_kind::real},
                 {"y of run 1", numbers_kind::real},
                 {"z of run 1", numbers_kind::real},
                 {"x of run 2", numbers_kind::real},
                 {"y of run 2", numbers_kind::real},
                 {"z of run 2", numbers_kind::real},
                 {"distance", numbers_kind::real}});
  for (std::uint64_t i = 0; i < platform::numbers_table::capacity; ++i) {
    const double t_now = static_cast<double>(i) * 0.005;
    t.add_row({t_now, std::sin(t_now) * 17, std::cos(t_now) * 23, 25 + std::sin(t_now * 3),
               std::sin(t_now) * 17.001, std::cos(t_now) * 23.002, 25 + std::sin(t_now * 3.01),
               1e-5 * std::exp(0.9 * std::fmod(t_now, 30))});
  }
  return t;
}

platform::numbers_table cornerhop_like() {
  platform::numbers_table t;
  t.set_columns({{"corners", numbers_kind::whole},
                 {"fraction", numbers_kind::single},
                 {"step", numbers_kind::whole},
                 {"corner", numbers_kind::whole},
                 {"x (pixel)", numbers_kind::single},
                 {"y (pixel)", numbers_kind::single}});
  float x = 480, y = 175;
  for (std::uint64_t i = 0; i < platform::numbers_table::capacity; ++i) {
    const int corner = static_cast<int>(i * 2654435761U % 3) + 1;
    x = corner == 1 ? x * 0.5F + 3 : corner == 2 ? (x + 640) * 0.5F - 3 : (x + 320) * 0.5F;
    y = corner == 3 ? (y + 330) * 0.5F : y * 0.5F + 5;
    t.add_row({3, 0.5, static_cast<double>(i + 1), static_cast<double>(corner), x, y});
  }
  return t;
}

void write_table(benchmark::State& state, const platform::numbers_table& t) {
  const std::string path = "/tmp/chaoslab-numbers-bench-" + std::to_string(getpid()) + ".csv";
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string csv = t.csv();
    platform::file_error e;
    if (!platform::write_user_file(path, csv, true, e)) state.SkipWithError(e.message().c_str());
    bytes = csv.size();
  }
  unlink(path.c_str());
  state.counters["MB"] = static_cast<double>(bytes) / 1e6;
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(t.rows()));
}

void million_lorenz_rows(benchmark::State& state) { write_table(state, lorenz_like()); }
// The text alone, without the file: what the page's download costs.
void million_lorenz_rows_text(benchmark::State& state) {
  const platform::numbers_table t = lorenz_like();
  for (auto _ : state) benchmark::DoNotOptimize(t.csv());
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(t.rows()));
}
void million_cornerhop_rows(benchmark::State& state) { write_table(state, cornerhop_like()); }

BENCHMARK(million_lorenz_rows)->Unit(benchmark::kMillisecond);
BENCHMARK(million_lorenz_rows_text)->Unit(benchmark::kMillisecond);
BENCHMARK(million_cornerhop_rows)->Unit(benchmark::kMillisecond);

}  // namespace
