#include "display/window/key_codes.h"

#include <cstdint>

#include "platform/keys.h"

namespace display {

std::string key_code(const SDL_Keysym& key) {
  namespace k = platform::keys;
  const bool num_lock = (key.mod & KMOD_NUM) != 0;
  switch (key.scancode) {
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      return std::string(1, k::enter);
    case SDL_SCANCODE_ESCAPE:
      return std::string(1, k::escape);
    case SDL_SCANCODE_BACKSPACE:
      return std::string(1, k::backspace);
    case SDL_SCANCODE_TAB:
      return std::string(1, k::tab);
    case SDL_SCANCODE_UP:
      return k::extended(k::up);
    case SDL_SCANCODE_DOWN:
      return k::extended(k::down);
    case SDL_SCANCODE_LEFT:
      return k::extended(k::left);
    case SDL_SCANCODE_RIGHT:
      return k::extended(k::right);
    case SDL_SCANCODE_HOME:
      return k::extended(k::home);
    case SDL_SCANCODE_END:
      return k::extended(k::end);
    case SDL_SCANCODE_PAGEUP:
      return k::extended(k::page_up);
    case SDL_SCANCODE_PAGEDOWN:
      return k::extended(k::page_down);
    case SDL_SCANCODE_INSERT:
      return k::extended(k::insert);
    case SDL_SCANCODE_DELETE:
      return k::extended(k::del);
    default:
      break;
  }
  if (key.scancode >= SDL_SCANCODE_F1 && key.scancode <= SDL_SCANCODE_F10)
    return k::extended(static_cast<std::uint8_t>(k::f1 + (key.scancode - SDL_SCANCODE_F1)));
  // With Num Lock off the keypad is the cursor block; with it on, text input gives the digits.
  if (!num_lock) {
    switch (key.scancode) {
      case SDL_SCANCODE_KP_8:
        return k::extended(k::up);
      case SDL_SCANCODE_KP_2:
        return k::extended(k::down);
      case SDL_SCANCODE_KP_4:
        return k::extended(k::left);
      case SDL_SCANCODE_KP_6:
        return k::extended(k::right);
      case SDL_SCANCODE_KP_7:
        return k::extended(k::home);
      case SDL_SCANCODE_KP_1:
        return k::extended(k::end);
      case SDL_SCANCODE_KP_9:
        return k::extended(k::page_up);
      case SDL_SCANCODE_KP_3:
        return k::extended(k::page_down);
      case SDL_SCANCODE_KP_0:
        return k::extended(k::insert);
      case SDL_SCANCODE_KP_PERIOD:
        return k::extended(k::del);
      default:
        break;
    }
  }
  return "";
}

}  // namespace display
