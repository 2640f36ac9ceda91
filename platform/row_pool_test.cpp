#include "platform/row_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace platform {
namespace {

TEST(row_pool, every_row_once_and_done_when_waited_for) {
  row_pool pool;
  std::vector<int> rows(350, 0);
  std::vector<std::atomic<int>> calls(350);
  pool.start(350, [&](int y) {
    rows[static_cast<std::size_t>(y)] = y * 3;
    calls[static_cast<std::size_t>(y)].fetch_add(1);
  });
  // From the top, as a picture is shown: each row is there when its wait returns.
  for (int y = 0; y < 350; ++y) {
    pool.wait_for(y);
    EXPECT_EQ(rows[static_cast<std::size_t>(y)], y * 3) << y;
  }
  pool.wait_for(349);  // again, and out of range: at once
  pool.wait_for(350);
  pool.wait_for(-1);
  for (const auto& n : calls) EXPECT_EQ(n.load(), 1);
}

TEST(row_pool, a_new_job_cancels_the_old_one_which_then_writes_nothing) {
  row_pool pool;
  std::vector<int> old_rows(350, 0), new_rows(350, 0);
  for (int round = 0; round < 20; ++round) {
    // A job of slow rows, cancelled after its first; whatever it had in hand is done by then.
    std::atomic<int> started{0};
    pool.start(350, [&](int y) {
      started.fetch_add(1);
      volatile double x = 0;
      for (int i = 0; i < 20000; ++i) x = x + i;
      old_rows[static_cast<std::size_t>(y)] = round + 1;
    });
    pool.wait_for(0);
    pool.start(350, [&](int y) { new_rows[static_cast<std::size_t>(y)] = round + 1; });
    const int at_cancel = started.load();
    for (int y = 0; y < 350; ++y) pool.wait_for(y);
    EXPECT_EQ(started.load(), at_cancel) << "no row of the old job after the new one started";
    for (int y = 0; y < 350; ++y) EXPECT_EQ(new_rows[static_cast<std::size_t>(y)], round + 1);
  }
  pool.cancel();
  pool.wait_for(10);  // after a cancel: at once
}

TEST(row_pool, threads_for_the_cores_and_the_caller_computes_what_none_took) {
  row_pool pool;
  EXPECT_GE(pool.threads(), 1);
  std::vector<int> rows(4, 0);
  pool.start(4, [&](int y) { rows[static_cast<std::size_t>(y)] = 1; });
  pool.wait_for(3);
  for (int r : rows) EXPECT_EQ(r, 1);
}

}  // namespace
}  // namespace platform
