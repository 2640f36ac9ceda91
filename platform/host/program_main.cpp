#include "platform/host/program_main.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/clock.h"
#include "platform/host/programs.h"
#include "platform/host/user_files.h"
#include "platform/screen_reading.h"

extern char** environ;

namespace platform {

namespace {

start_error error_of(int err) {
  switch (err) {
    case ENOENT:
    case ENOTDIR:
      return start_error::file_not_found;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ENOEXEC:
      return start_error::path_access;
    case EMFILE:
    case ENFILE:
      return start_error::too_many_files;
    case ENAMETOOLONG:
    case EINVAL:
      return start_error::bad_file_name;
    case ENOMEM:
    case EAGAIN:
      return start_error::out_of_memory;
    default:
      return start_error::illegal_function_call;
  }
}

video_memory* attach(int fd) {
  void* p = mmap(nullptr, sizeof(video_memory), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (p == MAP_FAILED) return nullptr;
  auto* vm = static_cast<video_memory*>(p);
  if (vm->magic != video_memory_magic || vm->version != video_memory_version) {
    munmap(p, sizeof(video_memory));
    return nullptr;
  }
  return vm;
}

}  // namespace

std::string suite_directory() {
  char buffer[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return ".";
  std::string path(buffer, static_cast<std::size_t>(n));
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
}

start_error executable_for(const std::string& file_name, std::string& path) {
  const std::string build = build_named(file_name);
  if (build.empty()) return start_error::bad_file_name;
  path = suite_directory() + "/" + build;
  return start_error::none;
}

start_error real_host::start_program(const std::string& file_name) {
  std::string path;
  if (const start_error e = executable_for(file_name, path); e != start_error::none) return e;
  // A program that a batch file started (the launcher waits for it) hands back instead of
  // starting the menu itself: the launcher starts the menu next, and no menu runs inside another.
  if (std::getenv(nested_variable) != nullptr && build_named(file_name) == "menu")
    throw program_exit{0};
  std::fflush(nullptr);
  char* const argv[] = {path.data(), nullptr};
  execv(path.c_str(), argv);
  return error_of(errno);
}

bool real_host::program_exists(const std::string& file_name) {
  std::string path;
  if (executable_for(file_name, path) != start_error::none) return false;
  if (!is_suite_build(build_named(file_name))) return false;
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

start_error real_host::run_command(const std::string& command_line,
                                   const std::function<void(std::string_view)>& print) {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return error_of(errno);
  // Batch files are found in the current directory, then the suite's directory, then on PATH.
  std::string search;
  char cwd[PATH_MAX];
  if (getcwd(cwd, sizeof cwd) != nullptr) search = std::string(cwd) + ":";
  search += suite_directory();
  if (const char* path = std::getenv("PATH"); path != nullptr && *path != '\0')
    search += std::string(":") + path;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
  std::vector<std::string> env_strings;
  for (char** e = environ; *e != nullptr; ++e)
    if (std::strncmp(*e, "PATH=", 5) != 0) env_strings.emplace_back(*e);
  env_strings.push_back("PATH=" + search);
  env_strings.push_back(std::string(nested_variable) + "=1");
  std::vector<char*> env;
  for (auto& s : env_strings) env.push_back(s.data());
  env.push_back(nullptr);
  std::string shell = "/bin/sh", dash_c = "-c", line = command_line;
  char* const argv[] = {shell.data(), dash_c.data(), line.data(), nullptr};
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, "/bin/sh", &actions, nullptr, argv, env.data());
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (rc != 0) {
    close(out[0]);
    return rc == ENOMEM || rc == EAGAIN ? start_error::out_of_memory
                                        : start_error::illegal_function_call;
  }
  // What the interpreter prints (its complaint about a missing file, say) goes to the screen.
  std::string pending;
  char buffer[512];
  for (;;) {
    const ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    pending.append(buffer, static_cast<std::size_t>(n));
    const auto last = pending.rfind('\n');
    if (last != std::string::npos) {
      print(cp437_from_utf8(pending.substr(0, last + 1)));
      pending.erase(0, last + 1);
    }
  }
  if (!pending.empty()) print(cp437_from_utf8(pending));
  close(out[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return start_error::none;
}

std::string kept_files_directory() {
  // A relative XDG_DATA_HOME is to be ignored, as an unset one.
  if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && data[0] == '/')
    return std::string(data) + "/chaoslab";
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
    return std::string(home) + "/.local/share/chaoslab";
  return {};
}

std::string no_kept_files_directory() {
  const char* data = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  const auto said = [](const char* name, const char* value) {
    return std::string(name) +
           (value == nullptr || *value == '\0' ? " is not set" : " is relative");
  };
  if (data == nullptr || *data == '\0') return said("HOME", home) + " and XDG_DATA_HOME is not set";
  return said("XDG_DATA_HOME", data) + " and " + said("HOME", home);
}

namespace {

// A kept file's fault in a few words, the cause first: "No space left on device writing
// places.txt.new-a1B2c3". A file of the kept folder goes by its name, a folder by its own name.
std::string kept_reason(const file_error& e, const std::string& directory) {
  std::string shown = e.path;
  if (shown.rfind(directory + "/", 0) == 0) {
    shown.erase(0, directory.size() + 1);
  } else {
    const auto slash = shown.find_last_of('/', shown.size() > 1 ? shown.size() - 2 : 0);
    shown = "the folder " + (slash == std::string::npos ? shown : shown.substr(slash + 1));
  }
  if (e.number == 0) return shown + " is " + e.reason;
  const std::string doing = e.action == "make"   ? "making"
                            : e.action == "lock" ? "locking"
                            : e.action == "read" ? "reading"
                                                 : "writing";
  return e.reason + " " + doing + " " + shown;
}

}  // namespace

std::optional<std::string> real_host::read_kept_file(const std::string& name, std::string& why) {
  why.clear();
  const std::string directory = kept_files_directory();
  if (directory.empty()) return std::nullopt;
  std::string text;
  file_error e;
  switch (read_user_file(directory + "/" + name, text, e)) {
    case read_result::read:
      return text;
    case read_result::missing:
      return std::nullopt;
    case read_result::refused:
      break;
  }
  why = kept_reason(e, directory);
  return std::nullopt;
}

bool real_host::append_kept_line(const std::string& name, const std::string& line,
                                 std::string& text, std::string& why) {
  const std::string directory = kept_files_directory();
  if (directory.empty()) {
    why = no_kept_files_directory();
    return false;
  }
  file_error e;
  if (make_folders(directory, e) && append_user_line(directory + "/" + name, line, text, e))
    return true;
  why = kept_reason(e, directory);
  return false;
}

bool real_host::write_kept_file(const std::string& name, const std::string& text,
                                std::string& why) {
  const std::string directory = kept_files_directory();
  if (directory.empty()) {
    why = no_kept_files_directory();
    return false;
  }
  file_error e;
  if (make_folders(directory, e) && replace_user_file(directory + "/" + name, text, e)) return true;
  why = kept_reason(e, directory);
  return false;
}

bool real_host::write_numbers_file(const std::string& path, const std::string& csv, bool replace,
                                   std::string& why, int& error_number) {
  file_error e;
  if (write_user_file(path, csv, replace, e)) return true;
  why = e.message();
  error_number = e.number;
  return false;
}

int program_main(int argc, char** argv, const std::string& build, entry_point entry) {
  const char* fd_text = std::getenv(video_fd_variable);
  if (fd_text == nullptr) {
    // Started from a shell: start the display, which starts this program again inside it.
    const std::string display = suite_directory() + "/chaoslab";
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) {
      self[n] = '\0';
      // What followed the program's name goes on to it: chaoslab PROGRAM ARGUMENTS...
      std::string display_arg = display;
      std::vector<char*> args = {display_arg.data(), self};
      for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
      args.push_back(nullptr);
      execv(display.c_str(), args.data());
    }
    std::fprintf(stderr, "%s: cannot start the chaoslab display (%s): %s\n", argv[0],
                 display.c_str(), std::strerror(errno));
    return 2;
  }
  char* end = nullptr;
  const long fd = std::strtol(fd_text, &end, 10);
  video_memory* vm = (end != fd_text && *end == '\0' && fd >= 0 && fd <= INT_MAX)
                         ? attach(static_cast<int>(fd))
                         : nullptr;
  if (vm == nullptr) {
    std::fprintf(stderr, "%s: %s does not name a chaoslab screen\n", argv[0], video_fd_variable);
    return 2;
  }
  std::unique_ptr<clock> clk =
      vm->clock == clock_kind::virtual_time ? make_virtual_clock(*vm) : make_real_clock(*vm);
  std::string command_line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) command_line += ' ';
    command_line += argv[i];
  }
  real_host h;
  int code = 0;
  try {
    machine m(*vm, *clk, h, build, command_line);
    code = entry(m);
  } catch (const program_exit& e) {
    code = e.code;
  }
  // A program started by a command (a batch file's) hands back to the one that waits for it.
  if (std::getenv(nested_variable) == nullptr) clk->program_ended(code);
  return code;
}

}  // namespace platform
