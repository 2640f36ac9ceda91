/*
 * Shares one job between the pool's threads and the thread that waits for a row. Both take the
 * next row number from next_ under the mutex and pass it to compute, which lets the lock go while
 * work runs. Emptying the range stops the handing out, and in_hand_ falling to 0 shows that no
 * thread still uses work_ or done_, which start needs before it replaces them.
 */
#include "platform/row_pool.h"

namespace platform {

row_pool::row_pool() {
#ifndef __EMSCRIPTEN__
  const unsigned cores = std::thread::hardware_concurrency();
  for (unsigned i = 0; i < (cores == 0 ? 1 : cores); ++i)
    threads_.emplace_back([this] { serve(); });
#endif
}

row_pool::~row_pool() {
  {
    std::unique_lock lock(mutex_);
    ending_ = true;
    rows_ = next_ = 0;
  }
  work_ready_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void row_pool::start(int rows, std::function<void(int)> work) {
  cancel();
  {
    std::unique_lock lock(mutex_);
    work_ = std::move(work);
    rows_ = rows > 0 ? rows : 0;
    next_ = 0;
    done_.assign(static_cast<std::size_t>(rows_), 0);
  }
  work_ready_.notify_all();
}

void row_pool::wait_for(int y) {
  std::unique_lock lock(mutex_);
  if (y < 0 || y >= rows_) return;
  while (next_ <= y) compute(lock, next_++);
  row_done_.wait(lock, [&] { return done_[static_cast<std::size_t>(y)] != 0; });
}

void row_pool::cancel() {
  std::unique_lock lock(mutex_);
  // done_ keeps its size here, because rows still in hand mark their entries in it.
  rows_ = next_ = 0;
  row_done_.wait(lock, [&] { return in_hand_ == 0; });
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
  // Raised before the lock is let go, so cancel can't see 0 while work_ is in use.
  ++in_hand_;
  const std::function<void(int)>& work = work_;  // start() waits for in_hand_ 0 before replacing it
  lock.unlock();
  work(y);
  lock.lock();
  --in_hand_;
  done_[static_cast<std::size_t>(y)] = 1;
  row_done_.notify_all();
}

}  // namespace platform
