#pragma once
// A full disk for a test that may not mount one: a limit on the size of the files this process
// writes, past which a write fails with EFBIG (SIGXFSZ ignored meanwhile). Undone at the end.

#include <signal.h>
#include <sys/resource.h>

namespace testing_support {

class file_size_limit {
 public:
  explicit file_size_limit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &old_action_);
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~file_size_limit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    sigaction(SIGXFSZ, &old_action_, nullptr);
  }
  file_size_limit(const file_size_limit&) = delete;
  file_size_limit& operator=(const file_size_limit&) = delete;

 private:
  rlimit old_{};
  struct sigaction old_action_ {};
};

}  // namespace testing_support
