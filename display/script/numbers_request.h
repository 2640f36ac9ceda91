#pragma once
// The display's request for the running program's numbers table (the window's Ctrl+F7 and its
// lessons' numbers command): the path in the video memory, a new request word, a wake for a
// program that waits for a key, then the program's answer, which it gives at its next look at
// the keyboard and writes the file itself.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/video_memory.h"

namespace display {

// Asks for the CSV at `path` (absolute): with `replace` false a file there is kept. Waits at most
// wait_us, and no longer than `gone` says the program runs. False with why; errno is then the
// program's (EEXIST for a file kept), or 0.
bool ask_numbers(platform::video_memory& vm, const std::string& path, bool replace,
                 std::int64_t wait_us, const std::function<bool()>& gone,
                 const std::string& program, std::string& error);

}  // namespace display
