#include "display/window/pace_keys.h"

#include "platform/pace.h"

namespace display {

bool pace_key(const SDL_Keysym& key, platform::video_memory& vm) {
  if ((key.mod & KMOD_CTRL) == 0) return false;
  const std::uint32_t rate = vm.pace_rate.load(std::memory_order_relaxed);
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

void pace_title::key_applied(const platform::video_memory& vm, std::int64_t now_us) {
  // A slower rate replaces the note of full speed at once.
  full_speed_until_us_ =
      vm.pace_rate.load(std::memory_order_relaxed) == 0 ? now_us + full_speed_note_us : 0;
}

std::string pace_title::text(const platform::video_memory& vm, std::int64_t now_us) const {
  const std::uint32_t rate = vm.pace_rate.load(std::memory_order_relaxed);
  if (rate != 0) return " - " + platform::pace_words(rate);
  return now_us < full_speed_until_us_ ? " - " + platform::pace_words(0) : std::string();
}

}  // namespace display
