#pragma once
// The window's mouse: SDL's button, motion and wheel events (and the taps and holds a touch screen
// turns into them) as the machine's mouse events, on the screen pixel under the pointer: a button
// down is a click, moves while it is held and its coming up (the release) follow.

#include <SDL.h>

#include <optional>

#include "display/pictures/picture.h"
#include "platform/keys.h"

namespace display {

// The mouse event an SDL event is, with the screen placed at `p` in the window; nullopt for other
// events, for motion with no button held and for clicks on the black around the screen (a
// release or a move there is at the nearest edge).
std::optional<platform::mouse_event> mouse_event_of(const SDL_Event& e, const placement& p);

}  // namespace display
