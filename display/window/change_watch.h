#pragma once
// What wakes the window while the screen stands still: it sleeps until the cursor's blink, a
// window event, or news from the program, which announces what it drew when it next blocks
// (platform/clock.cpp). A thread watches for that news on the video memory's word and wakes the
// window's event loop.

#include <SDL.h>

#include <cstdint>
#include <thread>

#include "platform/video_memory.h"

namespace display {

class change_watch {
 public:
  change_watch(platform::video_memory& vm, Uint32 news_event);
  ~change_watch();
  change_watch(const change_watch&) = delete;
  change_watch& operator=(const change_watch&) = delete;

  // Going to sleep: true when the screen changed since `shown` (then stay awake); else the
  // program's next block after a change sends the news event.
  bool fall_asleep(std::uint32_t shown);
  void wake();

 private:
  platform::video_memory& vm_;
  std::thread watcher_;
  std::atomic<bool> stopping_{false};
};

}  // namespace display
