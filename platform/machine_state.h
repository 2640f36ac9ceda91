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
  // The key ring's head when a poll last found the ring empty. While the head stays there nothing
  // has come in since, and the tail moves only when something is taken: the ring is still empty.
  bool empty_ring_known = false;
  std::uint32_t empty_ring_head = 0;
  random_sequence random;
  pace_schedule pace;
};

}  // namespace platform
