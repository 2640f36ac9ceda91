// Held-button zooming: a button held on the map zooms toward the pointer (left) or away from it
// (right), the width halving or doubling each second at 25 frames a second, every frame exact.

#include <algorithm>
#include <cmath>

#include "mm/internal.h"
#include "mm/mm.h"

namespace mm {

using platform::screen_height;
using platform::screen_width;
using kind = platform::mouse_event::kind;

view held_view(const view& from, int x, int y, int frames, bool in) {
  const double width =
      std::clamp(from.width * std::exp2((in ? -1.0 : 1.0) * frames / flight_frames_per_second),
                 smallest_width, largest_width);
  // The point under the pointer stays at the pointer's pixel, as far as the map's edges allow.
  const point under = pixel_point(from, x, y);
  const double cx = under.x - (x + 0.5 - screen_width / 2.0) * width / screen_width;
  const double cy = under.y + (y + 0.5 - screen_height / 2.0) * view_height(width) / screen_height;
  return {std::clamp(cx, -farthest_centre, farthest_centre),
          std::clamp(cy, -farthest_centre, farthest_centre), width};
}

bool mm::take_hold_input(int& x, int& y) {
  // Moves and the release are the hold's; a key, a click or the wheel stays for the map.
  const auto next = m_.next_mouse();
  if (!next || (next->what != kind::move && next->what != kind::release)) return false;
  m_.poll_input();
  if (next->what == kind::release) return false;
  x = next->x;
  y = next->y;
  return true;
}

void mm::hold(const platform::mouse_event& pressed) {
  int x = pressed.x, y = pressed.y;
  // Released before the delay, it was a plain click.
  const double pressed_at = clock_seconds();
  for (;;) {
    const double left = hold_delay_seconds - (clock_seconds() - pressed_at);
    if (left <= 0) break;
    m_.sleep_seconds(left);
    if (m_.input_waiting() && !take_hold_input(x, y)) return;
  }

  const bool in = pressed.button != 3;
  show_box(false);
  frame_counts_.resize(counts_.size());
  const view before = view_;
  view from = view_;  // where the zoom toward the pointer's place last started
  int from_frame = 0;
  bool shown = false;
  const double start = clock_seconds();
  for (int frame = 1;; ++frame) {
    const view v = held_view(from, x, y, frame - from_frame, in);
    if (v.width == view_.width) {
      bell();  // the width's end: as narrow as double precision allows, or 10 wide
      break;
    }
    const int was_x = x, was_y = y;
    // A move while the frame is computed is taken; the release or anything else stops it.
    if (!show_frame(v, "", false, [&] { return !take_hold_input(x, y); })) break;
    shown = true;
    // The next frame is due a 25th of a second later; a late one comes at once.
    const double due = frame / static_cast<double>(flight_frames_per_second);
    const double elapsed = clock_seconds() - start;
    if (elapsed < due) m_.sleep_seconds(due - elapsed);
    bool held = true;
    while (held && m_.input_waiting()) held = take_hold_input(x, y);
    if (!held) break;
    // Moved: the zoom goes on from this frame toward the place now under the pointer.
    if (x != was_x || y != was_y) {
      from = view_;
      from_frame = frame;
    }
  }
  if (shown) {
    // The hold goes into the history as a zoom does.
    const view reached = view_;
    view_ = before;
    leave_view(reached);
    next_row_ = screen_height;
  } else if (next_row_ < screen_height) {
    start_rows(next_row_);  // the frame's start cancelled the unfinished picture's rows
  }
  place_box(x + 0.5, y + 0.5);
  show_box(true);
  restore_bottom();
}

}  // namespace mm
