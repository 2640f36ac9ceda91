/*
 * Brings the whole block to its starting state: all bytes are zeroed, then the starting values are
 * set.
 */
#include "platform/video_memory.h"

#include <cstring>

namespace platform {

void reset_video_memory(video_memory& vm) {
  // Must come first, as it would wipe the fields set below.
  std::memset(static_cast<void*>(&vm), 0, sizeof vm);
  vm.magic = video_memory_magic;
  vm.version = video_memory_version;
  vm.mode = 0;
  vm.cursor_row = 1;
  vm.cursor_column = 1;
  vm.cursor_visible = 1;
  for (auto& row : vm.text)
    for (auto& cell : row) cell = {' ', 7, 0};
  std::memcpy(vm.palette, standard_palette, sizeof vm.palette);
  vm.graphics_available = 1;
  vm.clock = clock_kind::real;
}

}  // namespace platform
