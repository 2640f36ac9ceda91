// A recording run of the real runner ended by a signal while it records: SIGINT, SIGTERM and
// SIGHUP finish the recording under its name (a whole GIF) and say where it went; SIGKILL, which
// nothing can catch, leaves the recording of that name from before whole.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "tests/whole_gif.h"

namespace {

std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool recording_begun(const std::string& dir) {
  return std::ranges::any_of(std::filesystem::directory_iterator(dir), [](const auto& entry) {
    return entry.path().filename().string().rfind("m.gif.new-", 0) == 0;
  });
}

// Starts the runner recording keyprobe's screen for a day of its time, in `dir`.
pid_t start_recording(const std::string& dir) {
  std::ofstream(dir + "/m.script") << "idle\nrecord m.gif\ntype g\nidle\nwait 86400000\n";
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0 || freopen("out.txt", "w", stdout) == nullptr) _exit(126);
    execl(CHAOSLAB, "chaoslab", "--headless", "--script", "m.script", KEYPROBE, nullptr);
    _exit(127);
  }
  return pid;
}

TEST(e2e_recording_signals, a_signal_finishes_the_recording_and_a_kill_keeps_the_one_before) {
  struct ending {
    int signal;
    bool finished;  // the new recording whole under the name, else the old one as it was
  };
  for (const ending e : {ending{SIGTERM, true}, ending{SIGHUP, true}, ending{SIGINT, true},
                         ending{SIGKILL, false}}) {
    SCOPED_TRACE(strsignal(e.signal));
    char pattern[] = "/tmp/chaoslab_signals_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern, gif = dir + "/m.gif";
    const std::string before = "GIF89a the recording from before;";
    std::ofstream(gif) << before;

    const pid_t pid = start_recording(dir);
    ASSERT_GT(pid, 0);
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!recording_begun(dir) && std::chrono::steady_clock::now() < give_up)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(recording_begun(dir));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // some frames' time of it
    kill(pid, e.signal);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == e.signal) << "status " << status;

    if (e.finished) {
      EXPECT_GE(testing_support::whole_gif_frames(gif), 1);
      EXPECT_FALSE(recording_begun(dir)) << "nothing left beside it";
      EXPECT_EQ(contents(dir + "/out.txt"), "chaoslab: recording saved to m.gif\n");
    } else {
      EXPECT_EQ(contents(gif), before);
    }
    std::filesystem::remove_all(dir);
  }
}

}  // namespace
