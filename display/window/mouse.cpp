#include "display/window/mouse.h"

#include <algorithm>

namespace display {

std::optional<platform::mouse_event> mouse_event_of(const SDL_Event& e, const placement& p) {
  using kind = platform::mouse_event::kind;
  if (e.type == SDL_MOUSEBUTTONDOWN) {
    platform::mouse_event m;
    if (!screen_pixel_at(p, e.button.x, e.button.y, m.x, m.y)) return std::nullopt;
    // SDL counts the clicks of a double click; a third is a click again.
    m.what = e.button.clicks == 2 ? kind::double_click : kind::click;
    m.button = e.button.button == SDL_BUTTON_LEFT     ? 1
               : e.button.button == SDL_BUTTON_MIDDLE ? 2
               : e.button.button == SDL_BUTTON_RIGHT  ? 3
                                                      : 0;
    if (m.button == 0) return std::nullopt;
    return m;
  }
  if (e.type == SDL_MOUSEWHEEL) {
    const int steps = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
    if (steps == 0) return std::nullopt;
    platform::mouse_event m;
    m.what = kind::wheel;
    m.button = 0;
    m.wheel = std::clamp(steps, -127, 127);
    int wx = 0, wy = 0;
    SDL_GetMouseState(&wx, &wy);
    // Where the pointer is; off the screen, at the nearest edge.
    const placement inside{p.x, p.y, std::max(p.width, 1), std::max(p.height, 1)};
    if (!screen_pixel_at(inside, std::clamp(wx, inside.x, inside.x + inside.width - 1),
                         std::clamp(wy, inside.y, inside.y + inside.height - 1), m.x, m.y))
      return std::nullopt;
    return m;
  }
  return std::nullopt;
}

}  // namespace display
