#pragma once
// The screen a program draws on and the program itself, as the display holds them: the video
// memory in an anonymous shared-memory file, and the program as a child process in a process
// group of its own, so that closing the display ends it and everything it started.

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/video_memory.h"

namespace display {

// The video memory in a memfd: only the processes that inherit the descriptor can reach it.
class shared_screen {
 public:
  shared_screen() = default;
  ~shared_screen();
  shared_screen(const shared_screen&) = delete;
  shared_screen& operator=(const shared_screen&) = delete;

  // Creates a fresh machine (reset_video_memory); false with a reason when the system refuses.
  bool create(std::string& error);
  platform::video_memory& memory() { return *vm_; }
  int descriptor() const { return fd_; }

 private:
  int fd_ = -1;
  platform::video_memory* vm_ = nullptr;
};

// The running program: the child process, the process group it leads, and a guard process that
// ends the group if the display dies without doing so itself.
class program_process {
 public:
  program_process() = default;
  ~program_process();  // ends the whole group
  program_process(const program_process&) = delete;
  program_process& operator=(const program_process&) = delete;

  // Starts the executable at `path` on the screen with the arguments; false with a reason when
  // it cannot be run.
  bool start(const std::string& path, const shared_screen& screen, std::string& error,
             const std::vector<std::string>& arguments = {});

  // True while the program runs; reaps it without waiting once it has ended.
  bool alive();
  // Waits until the program has ended.
  void wait();
  // Ends the program and every process in its group, at once.
  void kill_all();

  bool ended() const { return status_.has_value(); }
  pid_t pid() const { return pid_; }
  // How it ended: its exit code, or 128 + the signal that killed it.
  int exit_code() const;
  // True when a signal ended it (a crash, or another process killed it), not kill_all.
  bool crashed() const;
  // A one-line reason for a crash, e.g. "ended by signal 11 (Segmentation fault)".
  std::string crash_reason() const;

 private:
  void start_guard();
  void stop_guard();

  pid_t pid_ = -1;
  pid_t guard_pid_ = -1;
  int guard_pipe_ = -1;  // the guard ends the group when this closes
  std::optional<int> status_;
  bool ended_by_display_ = false;
};

// The executable a program argument names: a program of the suite by name (in the display's
// own directory), or a path when it contains a '/'.
std::optional<std::string> program_path(const std::string& argument, std::string& error);

// The file name part of a path, for messages.
std::string base_name(const std::string& path);

// The running program's name as the screen's title holds it (printable ASCII only), or fallback.
std::string running_name(const platform::video_memory& vm, const std::string& fallback);

}  // namespace display
