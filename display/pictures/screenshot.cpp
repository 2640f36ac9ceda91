#include "display/pictures/screenshot.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>

#include "display/pictures/picture.h"

namespace display {

std::string screenshot_directory() {
  struct stat st {};
  auto is_directory = [&](const std::string& d) {
    return !d.empty() && stat(d.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  };
  if (const char* d = std::getenv("XDG_PICTURES_DIR"); d != nullptr && is_directory(d)) return d;
  if (const char* home = std::getenv("HOME"); home != nullptr) {
    const std::string pictures = std::string(home) + "/Pictures";
    if (is_directory(pictures)) return pictures;
  }
  char cwd[PATH_MAX];
  return getcwd(cwd, sizeof cwd) != nullptr ? std::string(cwd) : std::string(".");
}

bool write_new_file(const std::string& directory, const std::string& name,
                    const std::string& extension,
                    const std::function<bool(const std::string&, std::string&)>& write,
                    std::string& path, std::string& error) {
  char stamp[32];
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::string base = directory + "/" + name + "-" + stamp;
  for (int n = 1; n <= 99; ++n) {
    path = base;
    if (n > 1) path.append("-").append(std::to_string(n));
    path.append(extension);
    if (write(path, error)) return true;
    if (errno != EEXIST) break;
  }
  std::fprintf(stderr, "chaoslab: %s\n", error.c_str());
  return false;
}

std::string failure_reason(const std::string& error) {
  // The title bar has room for the reason, not for the path: what follows "cannot write PATH: ".
  // The reasons hold no ": " of their own.
  const auto colon = error.rfind(": ");
  return error.rfind("cannot ", 0) == 0 && colon != std::string::npos ? error.substr(colon + 2)
                                                                      : error;
}

std::string save_screenshot(const platform::video_memory& vm, const std::string& directory,
                            const std::string& name) {
  const picture shot = aspect_correct(screen_picture(vm));
  std::string path, error;
  const auto write = [&shot](const std::string& p, std::string& e) {
    return write_png(p, shot, true, e);
  };
  if (write_new_file(directory, name, ".png", write, path, error))
    return "screenshot saved to " + path;
  return "screenshot failed: " + failure_reason(error);
}

}  // namespace display
