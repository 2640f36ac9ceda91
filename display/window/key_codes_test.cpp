#include "display/window/key_codes.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/keys.h"

namespace {

namespace k = platform::keys;

SDL_Keysym key(SDL_Scancode code, Uint16 mod = KMOD_NONE) {
  SDL_Keysym s{};
  s.scancode = code;
  s.mod = mod;
  return s;
}

TEST(key_codes, keys_without_text_become_the_machines_codes) {
  const struct {
    SDL_Scancode code;
    Uint16 mod;
    std::string expected;
  } cases[] = {
      {SDL_SCANCODE_RETURN, KMOD_NONE, std::string(1, k::enter)},
      {SDL_SCANCODE_KP_ENTER, KMOD_NUM, std::string(1, k::enter)},
      {SDL_SCANCODE_ESCAPE, KMOD_NONE, std::string(1, k::escape)},
      {SDL_SCANCODE_BACKSPACE, KMOD_NONE, std::string(1, k::backspace)},
      {SDL_SCANCODE_TAB, KMOD_NONE, std::string(1, k::tab)},
      {SDL_SCANCODE_UP, KMOD_NONE, k::extended(k::up)},
      {SDL_SCANCODE_PAGEDOWN, KMOD_NONE, k::extended(k::page_down)},
      {SDL_SCANCODE_DELETE, KMOD_NONE, k::extended(k::del)},
      {SDL_SCANCODE_F1, KMOD_NONE, k::extended(k::f1)},
      {SDL_SCANCODE_F10, KMOD_NONE, k::extended(static_cast<std::uint8_t>(k::f1 + 9))},
      // The keypad is the cursor block with Num Lock off; with it on, text input gives digits.
      {SDL_SCANCODE_KP_8, KMOD_NONE, k::extended(k::up)},
      {SDL_SCANCODE_KP_PERIOD, KMOD_NONE, k::extended(k::del)},
      {SDL_SCANCODE_KP_8, KMOD_NUM, ""},
      // Keys that give text, and keys the machine has no code for.
      {SDL_SCANCODE_A, KMOD_NONE, ""},
      {SDL_SCANCODE_F11, KMOD_NONE, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(display::key_code(key(c.code, c.mod)), c.expected) << SDL_GetScancodeName(c.code);
}

}  // namespace
