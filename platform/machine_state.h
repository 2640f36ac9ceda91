#pragma once
// What the machine keeps between calls besides the video memory: the current colours, text window,
// viewport and drawing state. Private to the files that implement machine.h.

#include <cstdint>

#include "platform/machine.h"
#include "platform/pace.h"
#include "platform/random.h"

namespace platform {

struct machine::state {
  int foreground = 7, background = 0;
  int window_top = 1, window_bottom = 24;
  // The viewport, in screen pixels, inclusive; drawing is relative to (view_x1, view_y1).
  int view_x1 = 0, view_y1 = 0, view_x2 = screen_width - 1, view_y2 = screen_height - 1;
  int draw_colour = 15;
  int text_direction = 0;
  bool graphics_failed = false;  // open_graphics could not open the screen
  int pending_scan = -1;         // the second half of an extended key read by read_key
  random_sequence random;
  pace_schedule pace;
};

}  // namespace platform
