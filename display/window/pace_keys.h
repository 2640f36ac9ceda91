#pragma once
// The window's pace keys: Ctrl+Minus slower, Ctrl+Plus (or Ctrl+=) faster, Ctrl+0 full speed,
// through the rates of platform/pace.h. The rate is the screen's, so it holds for every program
// started in the window.

#include <SDL.h>

#include <cstdint>
#include <string>

#include "platform/video_memory.h"

namespace display {

// Applies a pace key (Ctrl held) to the screen's rate; false when the key is none of them.
bool pace_key(const SDL_Keysym& key, platform::video_memory& vm);

// What the title bar says of the pace: the rate while it is slowed, and "full speed" for a moment
// after a key brought it back there. Only the latest rate shows.
class pace_title {
 public:
  // A pace key has just set the screen's rate, at now_us of the window's clock.
  void key_applied(const platform::video_memory& vm, std::int64_t now_us);
  // What the title adds to the program's name: " - 1000 operations a second" while slowed,
  // " - full speed" for a moment after the keys reached it, else nothing.
  std::string text(const platform::video_memory& vm, std::int64_t now_us) const;

  // How long "full speed" stays, as the window's other notes do.
  static constexpr std::int64_t full_speed_note_us = 4000000;

 private:
  std::int64_t full_speed_until_us_ = 0;
};

}  // namespace display
