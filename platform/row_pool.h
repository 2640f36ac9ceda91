#pragma once
// Rows of a picture computed on all the machine's cores. A job is a number of rows and what
// computing one row means; the rows are handed out from the top, so a program can show row y as
// soon as it is done while the threads work further down, and answer a key between two rows.
// In the browser edition there are no threads: the program's own thread computes each row when
// it asks for it, and the program reads the same.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

class row_pool {
 public:
  // A thread for every core natively; none in the page.
  row_pool();
  ~row_pool();  // cancels the job and ends the threads
  row_pool(const row_pool&) = delete;
  row_pool& operator=(const row_pool&) = delete;

  // Starts computing rows 0 to rows - 1, work(y) once for each, from the top down. A job still
  // running is cancelled first. work is called on the pool's threads, so it may only write what
  // belongs to its own row.
  void start(int rows, std::function<void(int)> work);
  // Returns once row y of the job is done (what work wrote for it may be read from then on); the
  // calling thread computes the rows down to y that no thread has taken yet.
  void wait_for(int y);
  // Hands out no more rows of the job, and returns once the rows in hand are done; wait_for then
  // returns at once until the next start.
  void cancel();

  // How many threads compute rows besides the caller (0 in the page).
  int threads() const { return static_cast<int>(threads_.size()); }

 private:
  void serve();                                             // a thread's loop
  void compute(std::unique_lock<std::mutex>& lock, int y);  // the lock is let go meanwhile

  std::mutex mutex_;
  std::condition_variable work_ready_, row_done_;
  std::function<void(int)> work_;
  std::vector<char> done_;  // per row of the job
  int rows_ = 0, next_ = 0, in_hand_ = 0;
  bool ending_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace platform
