// The turning view: it turns with the clock, the arrows turn and tip it by hand, and its keys
// stand in a corner.

#include <cmath>

#include "lorenz/colours.h"
#include "lorenz/lorenz.h"

namespace lorenz {

namespace {

// The turning view: a turn a minute, a redraw when it has moved half a degree; the arrows turn it
// by five degrees.
constexpr double turn_degrees_per_second = 6;
constexpr double redraw_degrees = 0.5;
constexpr double hand_degrees = 5;

}  // namespace

void lorenz::turn(int frame_ms) {
  if (view_ != view::turning || !turning_) return;
  angle_ = std::fmod(angle_ + turn_degrees_per_second * frame_ms / 1000.0, 360.0);
  if (!trail_ && std::fmod(angle_ - drawn_angle_ + 360.0, 360.0) >= redraw_degrees)
    redraw_picture();
}

bool lorenz::turn_by_hand(std::uint8_t scan) {
  if (view_ != view::turning) return false;
  if (scan == platform::keys::left) {
    angle_ = std::fmod(angle_ - hand_degrees + 360.0, 360.0);
  } else if (scan == platform::keys::right) {
    angle_ = std::fmod(angle_ + hand_degrees, 360.0);
  } else if (scan == platform::keys::up) {
    tilt_ = std::min(tilt_ + hand_degrees, 90.0);
  } else if (scan == platform::keys::down) {
    tilt_ = std::max(tilt_ - hand_degrees, -90.0);
  } else {
    return false;
  }
  // Turned by hand, it stands where it was put until A.
  turning_ = false;
  redraw_picture();
  return true;
}

std::string_view lorenz::turning_hint() const {
  return turning_ ? "arrows: turn it by hand" : "arrows: turn it   A: turn by itself";
}

void lorenz::show_turning_hint() {
  m_.set_draw_colour(label_colour);
  m_.draw_text_at(4, 4, turning_hint());
}

}  // namespace lorenz
