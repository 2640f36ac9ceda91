#include "display/window/change_watch.h"

#include "platform/clock.h"

namespace display {

change_watch::change_watch(platform::video_memory& vm, Uint32 news_event) : vm_(vm) {
  watcher_ = std::thread([this, news_event] {
    std::uint32_t seen = vm_.screen_news.load(std::memory_order_acquire);
    for (;;) {
      platform::wait_on(vm_.screen_news, seen, -1);
      if (stopping_.load()) return;
      const std::uint32_t now = vm_.screen_news.load(std::memory_order_acquire);
      if (now == seen) continue;  // woken for nothing
      seen = now;
      SDL_Event e{};
      e.type = news_event;
      SDL_PushEvent(&e);
    }
  });
}

change_watch::~change_watch() {
  stopping_.store(true);
  vm_.screen_news.fetch_add(1, std::memory_order_seq_cst);
  platform::wake_all(vm_.screen_news);
  watcher_.join();
}

bool change_watch::fall_asleep(std::uint32_t shown) {
  vm_.display_asleep.store(1, std::memory_order_seq_cst);
  if (vm_.change_counter.load(std::memory_order_seq_cst) == shown) return false;
  wake();
  return true;
}

void change_watch::wake() { vm_.display_asleep.store(0, std::memory_order_relaxed); }

}  // namespace display
