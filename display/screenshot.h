#pragma once
// The window's screenshots: where they go, and a new file there for each one.

#include <string>

#include "platform/video_memory.h"

namespace display {

// The folder screenshots go to: XDG_PICTURES_DIR, else ~/Pictures, else the current directory.
std::string screenshot_directory();

// Saves the screen at 4:3 under a new name in `directory` (`name`-date-time.png, a number added
// where one is there); returns the message for the title bar: where it went, or that it failed
// and why (a read-only folder, a full disk), which stderr gets in full too.
std::string save_screenshot(const platform::video_memory& vm, const std::string& directory,
                            const std::string& name);

}  // namespace display
