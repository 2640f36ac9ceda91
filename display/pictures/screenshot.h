#pragma once
// The window's screenshots and recordings: where they go, and a new file there for each one.

#include <functional>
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

// Writes a new file in `directory` named `name`-date-time and `extension` (a number added where one
// is there) through `write`, which must never replace a file and fails with errno EEXIST when one
// is there. True with the path written; false with the last path tried and the error, which stderr
// gets too.
bool write_new_file(const std::string& directory, const std::string& name,
                    const std::string& extension,
                    const std::function<bool(const std::string& path, std::string& error)>& write,
                    std::string& path, std::string& error);

// What the title bar says of a failure to write a file: the reason after "cannot write PATH: ".
std::string failure_reason(const std::string& error);

}  // namespace display
