#pragma once
// SDL's keys as the machine's key codes, for the keys that text input does not give (text input
// gives characters, so that keyboard layouts work).

#include <SDL.h>

#include <string>

namespace display {

// The key codes of a key that text input does not give: character 0 and a scan code for the
// arrows, the editing keys and F1 to F10, or one control character (Enter, Esc, Backspace, Tab).
// With Num Lock off the keypad is the cursor block. Empty for anything else.
std::string key_code(const SDL_Keysym& key);

}  // namespace display
