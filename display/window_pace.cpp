/*
 * Turns Ctrl key presses into a new pace rate and words that rate for the title bar; both
 * functions share one atomic in the video memory, where 0 means full speed.
 */
#include "display/window_pace.h"

#include "platform/pace.h"

namespace display {

bool pace_key(const SDL_Keysym& key, platform::video_memory& vm) {
  if ((key.mod & KMOD_CTRL) == 0) return false;
  const std::uint32_t rate = vm.pace_rate.load(std::memory_order_relaxed);
  // Ctrl+0 relies on this starting value: its case only breaks, so 0 is stored.
  std::uint32_t next = 0;
  switch (key.sym) {
    case SDLK_MINUS:
    case SDLK_KP_MINUS:
      next = platform::slower_pace(rate);
      break;
    case SDLK_PLUS:
    case SDLK_EQUALS:
    case SDLK_KP_PLUS:
      next = platform::faster_pace(rate);
      break;
    case SDLK_0:
    case SDLK_KP_0:
      break;  // full speed
    default:
      return false;
  }
  vm.pace_rate.store(next, std::memory_order_relaxed);
  return true;
}

std::string pace_title(const platform::video_memory& vm) {
  const std::uint32_t rate = vm.pace_rate.load(std::memory_order_relaxed);
  return rate == 0 ? std::string() : " - " + platform::pace_words(rate);
}

}  // namespace display
