#include "display/window/mouse.h"

#include <algorithm>

namespace display {

namespace {

// The screen pixel nearest the window point: off the screen, at the nearest edge.
bool nearest_pixel(const placement& p, int wx, int wy, int& x, int& y) {
  const placement inside{p.x, p.y, std::max(p.width, 1), std::max(p.height, 1)};
  return screen_pixel_at(inside, std::clamp(wx, inside.x, inside.x + inside.width - 1),
                         std::clamp(wy, inside.y, inside.y + inside.height - 1), x, y);
}

int machine_button(Uint8 sdl_button) {
  return sdl_button == SDL_BUTTON_LEFT     ? 1
         : sdl_button == SDL_BUTTON_MIDDLE ? 2
         : sdl_button == SDL_BUTTON_RIGHT  ? 3
                                           : 0;
}

}  // namespace

std::optional<platform::mouse_event> mouse_event_of(const SDL_Event& e, const placement& p) {
  using kind = platform::mouse_event::kind;
  platform::mouse_event m;
  if (e.type == SDL_MOUSEBUTTONDOWN) {
    if (!screen_pixel_at(p, e.button.x, e.button.y, m.x, m.y)) return std::nullopt;
    // SDL counts the clicks of a double click; a third is a click again.
    m.what = e.button.clicks == 2 ? kind::double_click : kind::click;
    m.button = machine_button(e.button.button);
    if (m.button == 0) return std::nullopt;
    return m;
  }
  if (e.type == SDL_MOUSEBUTTONUP) {
    // Wherever it comes up, the hold it ends is over, so off the screen it is at the edge.
    m.what = kind::release;
    m.button = machine_button(e.button.button);
    if (m.button == 0 || !nearest_pixel(p, e.button.x, e.button.y, m.x, m.y)) return std::nullopt;
    return m;
  }
  if (e.type == SDL_MOUSEMOTION) {
    // Only while a button is held: a hold follows the pointer.
    const Uint32 held = e.motion.state;
    m.what = kind::move;
    m.button = (held & SDL_BUTTON_LMASK) != 0   ? 1
               : (held & SDL_BUTTON_RMASK) != 0 ? 3
               : (held & SDL_BUTTON_MMASK) != 0 ? 2
                                                : 0;
    if (m.button == 0 || !nearest_pixel(p, e.motion.x, e.motion.y, m.x, m.y)) return std::nullopt;
    return m;
  }
  if (e.type == SDL_MOUSEWHEEL) {
    const int steps = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
    if (steps == 0) return std::nullopt;
    m.what = kind::wheel;
    m.button = 0;
    m.wheel = std::clamp(steps, -127, 127);
    int wx = 0, wy = 0;
    SDL_GetMouseState(&wx, &wy);
    // Where the pointer is.
    if (!nearest_pixel(p, wx, wy, m.x, m.y)) return std::nullopt;
    return m;
  }
  return std::nullopt;
}

}  // namespace display
