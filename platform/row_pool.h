#pragma once
// Rows of a picture computed on all the cores the process may use. A job is a number of rows and
// what computing one row means; the rows are handed out from the top, so a program can show row y
// as soon as it is done while the threads work further down, and answer a key between two rows.
// A cancelled job stops at once: each row's work is told through a flag it checks as it goes.
// In the browser edition there are no threads: the program's own thread computes each row when
// it asks for it, and the program reads the same.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

class row_pool {
 public:
  // The work of one row: y, and a flag that turns true once the job is cancelled, when the work
  // should return as soon as it can (what it wrote for the row is never shown then).
  using row_work = std::function<void(int y, const std::atomic<bool>& cancelled)>;

  // A thread for every core the process may run on natively; none in the page.
  row_pool();
  ~row_pool();  // cancels the job and ends the threads
  row_pool(const row_pool&) = delete;
  row_pool& operator=(const row_pool&) = delete;

  // Starts computing rows 0 to rows - 1, work once for each, from the top down. A job still
  // running is cancelled first. work is called on the pool's threads, so it may only write what
  // belongs to its own row.
  void start(int rows, row_work work);
  // Returns once row y of the job is done (what work wrote for it may be read from then on). With
  // no threads (the page) the calling thread computes the rows down to y that are still to do.
  void wait_for(int y);
  // The same, for at most `longest`: false when row y is not done by then, so the caller can look
  // at its keyboard between two waits.
  bool wait_for(int y, std::chrono::microseconds longest);
  // Hands out no more rows of the job, tells the rows in hand to stop, and returns once they have;
  // wait_for then returns at once until the next start.
  void cancel();

  // How many threads compute rows (0 in the page).
  int threads() const { return static_cast<int>(threads_.size()); }
  // Rows whose work is running now, in every pool of the process: 0 once each pool is idle.
  static int rows_computing() { return computing_.load(); }

 private:
  void serve();                                             // a thread's loop
  void compute(std::unique_lock<std::mutex>& lock, int y);  // the lock is let go meanwhile
  bool done(int y) const;                                   // with the lock held

  std::mutex mutex_;
  std::condition_variable work_ready_, row_done_;
  row_work work_;
  std::atomic<bool> cancelled_{false};
  std::vector<char> done_;  // per row of the job
  int rows_ = 0, next_ = 0, in_hand_ = 0;
  bool ending_ = false;
  std::vector<std::thread> threads_;
  static std::atomic<int> computing_;
};

// The CPUs this process may run on (its affinity), at least 1; the machine's count where the
// system cannot tell.
int usable_cpus();

}  // namespace platform
