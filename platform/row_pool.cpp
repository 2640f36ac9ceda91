#include "platform/row_pool.h"

#ifndef __EMSCRIPTEN__
#include <sched.h>

#include <cerrno>
#endif

namespace platform {

std::atomic<int> row_pool::computing_{0};

int usable_cpus() {
#ifndef __EMSCRIPTEN__
  // The machine's count (hardware_concurrency) may be far more than the process is let run on
  // (taskset, a container's cpuset): its affinity says. A set too small for the machine's CPU
  // numbers gives EINVAL, so the set grows until it holds them.
  for (int size = 1024; size <= (1 << 20); size *= 2) {
    cpu_set_t* set = CPU_ALLOC(size);
    if (set == nullptr) break;
    const std::size_t bytes = CPU_ALLOC_SIZE(size);
    CPU_ZERO_S(bytes, set);
    const bool known = sched_getaffinity(0, bytes, set) == 0;
    const int error = errno;
    const int count = known ? CPU_COUNT_S(bytes, set) : 0;
    CPU_FREE(set);
    if (known) return count > 0 ? count : 1;
    if (error != EINVAL) break;
  }
#endif
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : static_cast<int>(cores);
}

row_pool::row_pool() {
#ifndef __EMSCRIPTEN__
  const int cpus = usable_cpus();
  for (int i = 0; i < cpus; ++i) threads_.emplace_back([this] { serve(); });
#endif
}

row_pool::~row_pool() {
  {
    std::unique_lock lock(mutex_);
    ending_ = true;
    rows_ = next_ = 0;
    cancelled_ = true;
  }
  work_ready_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void row_pool::start(int rows, row_work work) {
  cancel();
  {
    std::unique_lock lock(mutex_);
    // No row of the old job is in hand now, so the flag can be lowered for the new one.
    cancelled_ = false;
    work_ = std::move(work);
    rows_ = rows > 0 ? rows : 0;
    next_ = 0;
    done_.assign(static_cast<std::size_t>(rows_), 0);
  }
  work_ready_.notify_all();
}

void row_pool::wait_for(int y) {
  std::unique_lock lock(mutex_);
  if (threads_.empty())
    while (next_ <= y && next_ < rows_) compute(lock, next_++);
  row_done_.wait(lock, [&] { return done(y); });
}

bool row_pool::wait_for(int y, std::chrono::microseconds longest) {
  std::unique_lock lock(mutex_);
  if (threads_.empty())
    while (next_ <= y && next_ < rows_) compute(lock, next_++);
  return row_done_.wait_for(lock, longest, [&] { return done(y); });
}

void row_pool::cancel() {
  std::unique_lock lock(mutex_);
  rows_ = next_ = 0;
  cancelled_ = true;
  row_done_.wait(lock, [&] { return in_hand_ == 0; });
}

bool row_pool::done(int y) const {
  return y < 0 || y >= rows_ || done_[static_cast<std::size_t>(y)] != 0;
}

void row_pool::serve() {
  std::unique_lock lock(mutex_);
  for (;;) {
    work_ready_.wait(lock, [&] { return ending_ || next_ < rows_; });
    if (ending_) return;
    compute(lock, next_++);
  }
}

void row_pool::compute(std::unique_lock<std::mutex>& lock, int y) {
  ++in_hand_;
  ++computing_;
  const row_work& work = work_;  // start() waits for in_hand_ 0 before replacing it
  lock.unlock();
  work(y, cancelled_);
  lock.lock();
  --computing_;
  --in_hand_;
  done_[static_cast<std::size_t>(y)] = 1;
  row_done_.notify_all();
}

}  // namespace platform
