#pragma once
// Which desktop the window opens on, from the environment, and what the user is told when there is
// none to reach. Pure functions of the environment's values, so a test can ask them.

#include <string>
#include <string_view>

namespace display {

struct desktop_choice {
  // The video driver SDL is held to ("x11" with only DISPLAY set, so that SDL does not try
  // Wayland and print its own complaint), or empty for SDL's own order.
  std::string driver;
  // Set when there is no desktop to try at all: the message, and the window is not opened.
  std::string refusal;
};

// From DISPLAY, WAYLAND_DISPLAY, XDG_RUNTIME_DIR (where a Wayland name that is no path lies) and
// SDL_VIDEODRIVER, each null or empty where unset. A driver the user named is left to SDL.
desktop_choice choose_desktop(const char* display, const char* wayland_display,
                              const char* runtime_dir, const char* video_driver);

// The message when the desktop the environment names cannot be reached (SDL's reason after it).
std::string unreachable_desktop(const char* display, const char* wayland_display,
                                std::string_view reason);

}  // namespace display
