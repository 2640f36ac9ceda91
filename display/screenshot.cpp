#include "display/screenshot.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "display/picture.h"

namespace display {

std::string screenshot_directory() {
  struct stat st {};
  auto is_directory = [&](const std::string& d) {
    return !d.empty() && stat(d.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  };
  // A variable that is unset, empty or names no existing directory falls through to the next
  // choice; nothing is created here.
  if (const char* d = std::getenv("XDG_PICTURES_DIR"); d != nullptr && is_directory(d)) return d;
  if (const char* home = std::getenv("HOME"); home != nullptr) {
    const std::string pictures = std::string(home) + "/Pictures";
    if (is_directory(pictures)) return pictures;
  }
  char cwd[PATH_MAX];
  return getcwd(cwd, sizeof cwd) != nullptr ? std::string(cwd) : std::string(".");
}

std::string save_screenshot(const platform::video_memory& vm, const std::string& directory,
                            const std::string& name) {
  const picture shot = aspect_correct(screen_picture(vm));
  char stamp[32];
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::string base = directory + "/" + name + "-" + stamp;
  std::string error, path;
  for (int n = 1; n <= 99; ++n) {
    path = base;
    if (n > 1) path.append("-").append(std::to_string(n));
    path.append(".png");
    if (write_png(path, shot, true, error)) return "screenshot saved to " + path;
    if (errno != EEXIST) break;
  }
  std::fprintf(stderr, "chaoslab: %s\n", error.c_str());
  // The title bar has room for the reason, not for the path: what follows "cannot write PATH: ".
  const std::string prefix = "cannot write " + path + ": ";
  const std::string reason = error.rfind(prefix, 0) == 0 ? error.substr(prefix.size()) : error;
  return "screenshot failed: " + reason;
}

}  // namespace display
