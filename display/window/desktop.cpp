#include "display/window/desktop.h"

namespace display {

namespace {
bool set(const char* value) { return value != nullptr && *value != '\0'; }

constexpr std::string_view headless_hint =
    "; chaoslab --headless --script FILE runs a program without one";
}  // namespace

desktop_choice choose_desktop(const char* display, const char* wayland_display,
                              const char* runtime_dir, const char* video_driver) {
  if (set(video_driver)) return {};
  if (!set(display) && !set(wayland_display))
    return {"",
            "chaoslab: no desktop to open a window on (DISPLAY and WAYLAND_DISPLAY are not set)" +
                std::string(headless_hint)};
  // A Wayland name that is no path is looked for in XDG_RUNTIME_DIR; without it the Wayland
  // library can only complain.
  const bool wayland_reachable =
      set(wayland_display) && (wayland_display[0] == '/' || set(runtime_dir));
  if (wayland_reachable) return {};
  if (set(display)) return {"x11", ""};
  return {"", unreachable_desktop(nullptr, wayland_display, "XDG_RUNTIME_DIR is not set")};
}

std::string unreachable_desktop(const char* display, const char* wayland_display,
                                std::string_view reason) {
  std::string where;
  if (set(wayland_display)) where = "WAYLAND_DISPLAY=" + std::string(wayland_display);
  if (set(display)) {
    if (!where.empty()) where += " or ";
    where += "DISPLAY=" + std::string(display);
  }
  std::string message = "chaoslab: could not reach the display " +
                        (where.empty() ? std::string("the environment names") : where);
  if (!reason.empty()) message += " (" + std::string(reason) + ")";
  return message + std::string(headless_hint);
}

}  // namespace display
