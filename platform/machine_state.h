#pragma once
// What the machine keeps between calls besides the video memory: the current colours, text window,
// text direction and keys. The viewport and the drawing colour live in machine.h, where plot's
// plain case reads them. Private to the files that implement machine.h.

#include <cstdint>

#include "platform/machine.h"
#include "platform/pace.h"
#include "platform/random.h"

namespace platform {

struct machine::state {
  int foreground = 7, background = 0;
  int window_top = 1, window_bottom = 24;
  int text_direction = 0;
  int pending_scan = -1;  // the second half of an extended key read by read_key
  random_sequence random;
  pace_schedule pace;
};

}  // namespace platform
