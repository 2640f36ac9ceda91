#pragma once
// The window's mouse: SDL's button and wheel events (and the taps a touch screen turns into them)
// as the machine's mouse events, on the screen pixel under the pointer.

#include <SDL.h>

#include <optional>

#include "display/pictures/picture.h"
#include "platform/keys.h"

namespace display {

// The mouse event an SDL event is, with the screen placed at `p` in the window; nullopt for other
// events and for clicks on the black around the screen.
std::optional<platform::mouse_event> mouse_event_of(const SDL_Event& e, const placement& p);

}  // namespace display
