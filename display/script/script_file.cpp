#include "display/script/script_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

namespace display {

namespace {

// Why a file of this type is no script: only plain files are.
std::string not_plain(mode_t mode) {
  if (S_ISDIR(mode)) return "it is a folder, not a file";
  if (S_ISFIFO(mode)) return "it is a FIFO, not a file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device, not a file";
  return "it is not a plain file";
}

// The whole of a plain file; false with why. A FIFO or device is never opened to wait on.
bool read_plain_file(const std::string& path, std::string& text, std::string& why) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    why = std::strerror(errno);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    why = not_plain(st.st_mode);
    return false;
  }
  // Non-blocking: should a FIFO have taken the file's place since, the open does not wait for
  // a writer, and fstat refuses it.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    why = std::strerror(errno);
    return false;
  }
  bool ok = fstat(fd, &st) == 0;
  if (ok && !S_ISREG(st.st_mode)) {
    why = not_plain(st.st_mode);
    ok = false;
  }
  text.clear();
  char buffer[65536];
  while (ok) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
      text.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      why = std::strerror(errno);
      ok = false;
    }
  }
  close(fd);
  return ok;
}

// Whether text holds a control character, which a terminal would act on in a message.
bool has_control(std::string_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 32 || c == 127; });
}

// The folder of the suite's lessons, found from the real path of the display as its programs
// are; empty when that path cannot be read.
std::string lessons_folder() {
  char self[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "";
  std::string dir(self, static_cast<std::size_t>(n));
  return dir.substr(0, dir.rfind('/') + 1) + CHAOSLAB_LESSONS_FROM_DISPLAY + "/";
}

bool is_plain_file(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The names of the lessons in the folder, in order, as a message lists them.
std::vector<std::string> lesson_names(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = folder.empty() ? nullptr : opendir(folder.c_str());
  if (dir == nullptr) return names;
  constexpr std::string_view suffix = ".script";
  while (const dirent* entry = readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name.size() > suffix.size() && name.substr(name.size() - suffix.size()) == suffix &&
        is_plain_file(folder + std::string(name)))
      names.push_back(shown(name.substr(0, name.size() - suffix.size())));
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

bool read_script(const std::string& path, const std::string& output,
                 std::vector<script_command>& commands, std::string& error, std::string_view what) {
  std::string text, why;
  if (!read_plain_file(path, text, why)) {
    error = "cannot read the " + std::string(what) + " " + shown_path(path) + ": " + why;
    return false;
  }
  if (!parse_script(text, commands, error)) {
    error = shown_path(path) + ": " + error;
    return false;
  }
  for (script_command& c : commands)
    if (!c.file.empty()) c.file = output_path(output, c.file);
  return true;
}

bool check_output_folder(const std::string& folder, std::string& error) {
  const std::string named = "the output folder " + shown_path(folder);
  if (folder.empty()) {
    error = "--output needs a folder";
    return false;
  }
  if (has_control(folder)) {
    error = named + " holds a control character";
    return false;
  }
  struct stat st {};
  if (stat(folder.c_str(), &st) != 0) {
    error = named + ": " + std::strerror(errno);
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    error = named + " is not a folder";
    return false;
  }
  if (access(folder.c_str(), W_OK | X_OK) != 0) {
    error = "cannot write in " + named + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

bool find_lesson(const std::string& argument, std::string& path, std::string& error) {
  path = argument;
  struct stat st {};
  // A file of that name, or a path: read_script says what is wrong with it, if anything.
  if (stat(argument.c_str(), &st) == 0 || argument.find('/') != std::string::npos) return true;
  const std::string folder = lessons_folder();
  if (!folder.empty())
    for (const std::string& name : {argument, argument + ".script"})
      if (is_plain_file(folder + name)) {
        path = folder + name;
        return true;
      }
  const std::vector<std::string> names = lesson_names(folder);
  error = "no lesson \"" + shown(argument) + "\": no such file";
  if (names.empty()) {
    error += ", and no lesson of the suite is installed";
    return false;
  }
  error += ", nor a lesson of the suite (" +
           listed(std::vector<std::string_view>(names.begin(), names.end())) + ")";
  return false;
}

}  // namespace display
