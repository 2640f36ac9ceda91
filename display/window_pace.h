#pragma once
// The window's pace keys: Ctrl+Minus slower, Ctrl+Plus (or Ctrl+=) faster, Ctrl+0 full speed,
// through the rates of platform/pace.h. The rate is the screen's, so it holds for every program
// started in the window.

#include <SDL.h>

#include <string>

#include "platform/video_memory.h"

namespace display {

// Applies a pace key (Ctrl held) to the screen's rate; false when the key is none of them.
bool pace_key(const SDL_Keysym& key, platform::video_memory& vm);

// What the title bar adds to the program's name: " - 1000 operations a second" while slowed,
// nothing at full speed.
std::string pace_title(const platform::video_memory& vm);

}  // namespace display
