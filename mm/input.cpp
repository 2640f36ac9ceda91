// The keys and the mouse on the map and on the Julia set: what each one does.

#include <cstdlib>
#include <string>
#include <utility>

#include "mm/mm.h"

namespace mm {

using platform::screen_height;
using platform::keys::enter_key;
using platform::keys::escape_key;
namespace keys = platform::keys;

void mm::handle_mouse(const platform::mouse_event& e) {
  switch (e.what) {
    case platform::mouse_event::kind::click:
    case platform::mouse_event::kind::double_click:
      // The box's middle goes to the pixel's middle; a double click zooms into it there.
      show_box(false);
      place_box(e.x + 0.5, e.y + 0.5);
      show_box(true);
      if (e.what == platform::mouse_event::kind::double_click) {
        zoom_in();
      } else {
        hold(e);  // the button stays down: a release soon makes it a plain click
      }
      break;
    case platform::mouse_event::kind::move:
    case platform::mouse_event::kind::release:
      break;  // of a hold that is over, or of a double click
    case platform::mouse_event::kind::wheel:
      // Away from the student: a smaller box, as "+", one size a step.
      for (int n = 0; n < std::abs(e.wheel); ++n) {
        const int size = box_.size + (e.wheel > 0 ? 1 : -1);
        if (size < 0 || size >= static_cast<int>(zoom_factors.size())) break;
        resize_box(e.wheel > 0 ? 1 : -1);
      }
      break;
  }
}

void mm::clear_orbit_and_message() {
  // A message, or an orbit, lasts until the next key or click.
  if (orbit_shown_) {
    orbit_shown_ = false;
    repaint_rows(0, screen_height - 1);
  }
  if (message_shown_) restore_bottom();
}

bool mm::handle_julia_key(const std::string& key) {
  if (message_shown_) restore_bottom();
  if (key == "J" || key == escape_key) {
    back_to_map();
  } else if (key == "Q") {
    return false;
  } else if (key == "S") {
    toggle_status();
  } else if (key == "E") {
    explain();
  } else {
    handle_colour_key(key);
  }
  return true;
}

bool mm::handle_key(const std::string& key) {
  clear_orbit_and_message();

  if (key == "Q" || key == escape_key) return false;
  if (handle_colour_key(key)) return true;
  // The keys of the map and what each does, as mm/README.md lists them.
  using action = void (mm::*)();
  static const std::pair<std::string, action> actions[] = {
      {keys::extended(keys::up), &mm::move_box_up},
      {keys::extended(keys::down), &mm::move_box_down},
      {keys::extended(keys::left), &mm::move_box_left},
      {keys::extended(keys::right), &mm::move_box_right},
      {"+", &mm::larger_box},
      {"=", &mm::larger_box},
      {"-", &mm::smaller_box},
      {enter_key, &mm::zoom_in},
      {std::string(1, keys::backspace), &mm::go_back},
      {keys::extended(keys::home), &mm::go_home},
      {"I", &mm::ask_iterations},
      {"A", &mm::follow_the_depth},
      {"T", &mm::type_place},
      {"K", &mm::keep_place},
      {"P", &mm::list_places},
      {"J", &mm::show_julia},
      {"O", &mm::show_orbit},
      {"S", &mm::toggle_status},
      {"E", &mm::explain},
      {"Z", &mm::fly_in},
      {"[", &mm::shorter_flights},
      {"]", &mm::longer_flights},
      {"W", &mm::tour},
  };
  for (const auto& [name, act] : actions)
    if (key == name) {
      (this->*act)();
      break;
    }
  return true;
}

}  // namespace mm
