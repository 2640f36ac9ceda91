#include "platform/row_pool.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace platform {
namespace {

TEST(row_pool, every_row_once_and_done_when_waited_for) {
  row_pool pool;
  std::vector<int> rows(350, 0);
  std::vector<std::atomic<int>> calls(350);
  pool.start(350, [&](int y, const std::atomic<bool>&) {
    rows[static_cast<std::size_t>(y)] = y * 3;
    calls[static_cast<std::size_t>(y)].fetch_add(1);
  });
  // From the top, as a picture is shown: each row is there when its wait returns.
  for (int y = 0; y < 350; ++y) {
    if (y % 2 == 0) {
      pool.wait_for(y);
    } else {
      while (!pool.wait_for(y, std::chrono::milliseconds(1))) {
      }
    }
    EXPECT_EQ(rows[static_cast<std::size_t>(y)], y * 3) << y;
  }
  pool.wait_for(349);  // again, and out of range: at once
  pool.wait_for(350);
  pool.wait_for(-1);
  EXPECT_TRUE(pool.wait_for(350, std::chrono::microseconds(0)));
  for (const auto& n : calls) EXPECT_EQ(n.load(), 1);

  // Fewer rows than threads.
  std::vector<int> few(3, 0);
  pool.start(3, [&](int y, const std::atomic<bool>&) { few[static_cast<std::size_t>(y)] = 1; });
  pool.wait_for(2);
  pool.wait_for(0);
  EXPECT_EQ(few, std::vector<int>({1, 1, 1}));
}

TEST(row_pool, a_new_job_cancels_the_old_one_which_then_writes_nothing) {
  row_pool pool;
  std::vector<int> old_rows(350, 0), new_rows(350, 0);
  for (int round = 0; round < 20; ++round) {
    // A job of slow rows, cancelled after its first; whatever it had in hand is done by then.
    std::atomic<int> started{0};
    pool.start(350, [&](int y, const std::atomic<bool>&) {
      started.fetch_add(1);
      volatile double x = 0;
      for (int i = 0; i < 20000; ++i) x = x + i;
      old_rows[static_cast<std::size_t>(y)] = round + 1;
    });
    pool.wait_for(0);
    pool.start(350, [&](int y, const std::atomic<bool>&) {
      new_rows[static_cast<std::size_t>(y)] = round + 1;
    });
    const int at_cancel = started.load();
    for (int y = 0; y < 350; ++y) pool.wait_for(y);
    EXPECT_EQ(started.load(), at_cancel) << "no row of the old job after the new one started";
    for (int y = 0; y < 350; ++y) EXPECT_EQ(new_rows[static_cast<std::size_t>(y)], round + 1);
  }
  pool.cancel();
  pool.wait_for(10);  // after a cancel: at once
}

TEST(row_pool, cancel_stops_the_rows_in_hand_mid_row) {
  // Rows that would each take a minute: cancel returns once the rows in hand have seen their flag,
  // not when they would have ended.
  row_pool pool;
  const auto minute = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  std::atomic<int> started{0}, stopped{0}, ran_out{0};
  pool.start(350, [&](int, const std::atomic<bool>& cancelled) {
    started.fetch_add(1);
    while (!cancelled.load()) {
      if (std::chrono::steady_clock::now() > minute) {
        ran_out.fetch_add(1);
        return;
      }
    }
    stopped.fetch_add(1);
  });
  // Every thread has a row in hand.
  while (started.load() < pool.threads()) std::this_thread::yield();
  EXPECT_FALSE(pool.wait_for(0, std::chrono::milliseconds(1))) << "row 0 is far from done";
  EXPECT_EQ(row_pool::rows_computing(), pool.threads());
  pool.cancel();
  EXPECT_EQ(ran_out.load(), 0);
  EXPECT_EQ(stopped.load(), started.load());
  EXPECT_EQ(started.load(), pool.threads()) << "no row handed out after the cancel";
  EXPECT_EQ(row_pool::rows_computing(), 0);
  EXPECT_TRUE(pool.wait_for(0, std::chrono::microseconds(0))) << "after a cancel: at once";
}

// This thread's CPUs; a pool made here gets as many threads.
std::vector<int> allowed_cpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  EXPECT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
  std::vector<int> cpus;
  for (int c = 0; c < CPU_SETSIZE; ++c)
    if (CPU_ISSET(c, &set)) cpus.push_back(c);
  return cpus;
}

bool allow_only(const std::vector<int>& cpus) {
  cpu_set_t set;
  CPU_ZERO(&set);
  for (int c : cpus) CPU_SET(c, &set);
  return sched_setaffinity(0, sizeof set, &set) == 0;
}

TEST(row_pool, a_thread_for_every_cpu_the_process_may_use) {
  const std::vector<int> all = allowed_cpus();
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(usable_cpus(), static_cast<int>(all.size()));
  EXPECT_EQ(row_pool().threads(), static_cast<int>(all.size()));
  // As under taskset: one CPU, then two where there are two, whatever the machine has.
  for (std::size_t n = 1; n <= std::min<std::size_t>(2, all.size()); ++n) {
    ASSERT_TRUE(allow_only({all.begin(), all.begin() + static_cast<std::ptrdiff_t>(n)}));
    EXPECT_EQ(usable_cpus(), static_cast<int>(n));
    row_pool pool;
    EXPECT_EQ(pool.threads(), static_cast<int>(n));
    std::vector<int> rows(20, 0);
    pool.start(20, [&](int y, const std::atomic<bool>&) { rows[static_cast<std::size_t>(y)] = 1; });
    pool.wait_for(19);
    for (int y = 0; y < 20; ++y) pool.wait_for(y);
    EXPECT_EQ(rows, std::vector<int>(20, 1));
  }
  ASSERT_TRUE(allow_only(all));
}

}  // namespace
}  // namespace platform
