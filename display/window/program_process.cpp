#include "display/window/program_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <vector>

#include "display/script/script.h"
#include "platform/host/program_main.h"
#include "platform/host/programs.h"

extern char** environ;

namespace display {

namespace {

std::string error_text(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// After fork in a process with threads only async-signal-safe calls are allowed: these are.
void default_signals() {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  for (int s : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGCHLD}) sigaction(s, &action, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

}  // namespace

// ------------------------------------------------------------------------------ shared_screen

shared_screen::~shared_screen() {
  if (vm_ != nullptr) munmap(vm_, sizeof(platform::video_memory));
  if (fd_ >= 0) close(fd_);
}

bool shared_screen::create(std::string& error) {
  fd_ = memfd_create("chaoslab-screen", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd_ < 0) {
    error = error_text("cannot create the screen memory");
    return false;
  }
  if (ftruncate(fd_, sizeof(platform::video_memory)) != 0) {
    error = error_text("cannot size the screen memory");
    return false;
  }
  // A program may write the screen but never resize it under the display's feet.
  fcntl(fd_, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL);
  void* p =
      mmap(nullptr, sizeof(platform::video_memory), PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
  if (p == MAP_FAILED) {
    error = error_text("cannot map the screen memory");
    return false;
  }
  vm_ = new (p) platform::video_memory;
  platform::reset_video_memory(*vm_);
  return true;
}

// ------------------------------------------------------------------------------ program_process

program_process::~program_process() { kill_all(); }

bool program_process::start(const std::string& path, const shared_screen& screen,
                            std::string& error, const std::vector<std::string>& arguments) {
  // Everything the child needs is made before fork.
  const std::string fd_setting =
      std::string(platform::video_fd_variable) + "=" + std::to_string(screen.descriptor());
  const std::string prefix = std::string(platform::video_fd_variable) + "=";
  std::vector<char*> env;
  for (char** e = environ; *e != nullptr; ++e)
    if (std::strncmp(*e, prefix.c_str(), prefix.size()) != 0) env.push_back(*e);
  env.push_back(const_cast<char*>(fd_setting.c_str()));
  env.push_back(nullptr);
  std::string program = path;
  std::vector<std::string> words = arguments;
  std::vector<char*> argv = {program.data()};
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const int video_fd = screen.descriptor();

  // The child tells through this pipe why exec failed; a successful exec closes it.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    error = error_text("cannot start the program");
    return false;
  }
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) {
    error = error_text("cannot start the program");
    close(report[0]);
    close(report[1]);
    return false;
  }
  if (pid == 0) {
    setpgid(0, 0);
    // Nothing outlives the display, not even when it is killed.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
    default_signals();
    close(report[0]);
    fcntl(video_fd, F_SETFD, 0);  // the one descriptor the program inherits
    execve(program.c_str(), argv.data(), env.data());
    const int err = errno;
    ssize_t ignored = write(report[1], &err, sizeof err);
    (void)ignored;
    _exit(127);
  }
  setpgid(pid, pid);  // also here, so the group exists whichever side runs first
  close(report[1]);
  int err = 0;
  ssize_t n;
  while ((n = read(report[0], &err, sizeof err)) < 0 && errno == EINTR) {
  }
  close(report[0]);
  pid_ = pid;
  if (n == static_cast<ssize_t>(sizeof err)) {
    wait();
    kill_all();
    error = "cannot start " + shown_path(path) + ": " + std::strerror(err);
    return false;
  }
  start_guard();
  return true;
}

void program_process::start_guard() {
  int link[2];
  if (pipe2(link, O_CLOEXEC) != 0) return;  // without a guard the death signal still holds
  const pid_t group = pid_;
  const pid_t guard = fork();
  if (guard < 0) {
    close(link[0]);
    close(link[1]);
    return;
  }
  if (guard == 0) {
    // Waits, costing nothing, until the display is gone; then ends what the program started.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    for (int s : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP}) sigaction(s, &ignore, nullptr);
    const int keep = link[0];
    if (keep > 0) close_range(0, static_cast<unsigned>(keep) - 1, 0);
    close_range(static_cast<unsigned>(keep) + 1, ~0U, 0);
    prctl(PR_SET_NAME, "chaoslab-guard");
    char c;
    while (read(keep, &c, 1) < 0 && errno == EINTR) {
    }
    kill(-group, SIGKILL);
    _exit(0);
  }
  close(link[0]);
  guard_pid_ = guard;
  guard_pipe_ = link[1];
}

void program_process::stop_guard() {
  if (guard_pid_ > 0) {
    kill(guard_pid_, SIGKILL);
    while (waitpid(guard_pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
    guard_pid_ = -1;
  }
  if (guard_pipe_ >= 0) {
    close(guard_pipe_);
    guard_pipe_ = -1;
  }
}

namespace {
// The end of a child as waitid tells it, kept as a wait status; the child stays a zombie (WNOWAIT)
// so its process group cannot be reused before it is killed.
std::optional<int> peek_end(pid_t pid, int flags) {
  siginfo_t info{};
  for (;;) {
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT | flags) == 0) break;
    if (errno != EINTR) return 0;  // not our child any more: count it as ended
  }
  if (info.si_pid == 0) return std::nullopt;
  if (info.si_code == CLD_EXITED) return (info.si_status & 0xff) << 8;
  return info.si_status & 0x7f;  // the signal, as a wait status
}
}  // namespace

bool program_process::alive() {
  if (status_) return false;
  if (pid_ <= 0) return false;
  status_ = peek_end(pid_, WNOHANG);
  return !status_;
}

void program_process::wait() {
  if (status_ || pid_ <= 0) return;
  status_ = peek_end(pid_, 0);
}

void program_process::kill_all() {
  if (pid_ > 0) {
    if (alive()) ended_by_display_ = true;
    kill(-pid_, SIGKILL);
    wait();
    while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
  }
  stop_guard();
}

int program_process::exit_code() const {
  if (!status_ || ended_by_display_) return 0;
  if (WIFEXITED(*status_)) return WEXITSTATUS(*status_);
  return 128 + WTERMSIG(*status_);
}

bool program_process::crashed() const {
  return status_ && !ended_by_display_ && WIFSIGNALED(*status_);
}

std::string program_process::crash_reason() const {
  if (!crashed()) return "";
  const int s = WTERMSIG(*status_);
  const char* name = strsignal(s);
  return "ended by signal " + std::to_string(s) + " (" + (name != nullptr ? name : "unknown") + ")";
}

// ------------------------------------------------------------------------------ names

std::optional<std::string> program_path(const std::string& argument, std::string& error) {
  if (argument.find('/') != std::string::npos) return argument;
  std::string path;
  struct stat st {};
  // A build programs.list names, or a program beside the display (a test's own): a missing build
  // is one that cannot be started, any other name none of the suite's.
  if (platform::executable_for(argument, path) == platform::start_error::none &&
      (platform::is_suite_build(platform::build_named(argument)) ||
       (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))))
    return path;
  error = "unknown program \"" + shown(argument) + "\" (the programs are " +
          listed(platform::suite_build_names()) + ")";
  return std::nullopt;
}

std::string base_name(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string running_name(const platform::video_memory& vm, const std::string& fallback) {
  std::string name;
  for (char c : vm.window_title) {
    if (c == '\0') break;
    name.push_back(c >= 32 && c < 127 ? c : '?');
  }
  return name.empty() ? fallback : name;
}

}  // namespace display
