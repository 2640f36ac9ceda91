#include "display/script/lesson_core.h"

#include <algorithm>
#include <cstdio>

#include "platform/keys.h"

namespace display {

namespace {

using kind = script_command::kind;

}  // namespace

lesson_core::lesson_core(platform::video_memory& vm, lesson_stage& stage,
                         std::vector<script_command> commands)
    : vm_(vm), stage_(stage), commands_(std::move(commands)) {}

void lesson_core::tick(std::int64_t now_us) {
  if (begun_ && !paused_) waited_us_ += now_us - last_tick_us_;
  last_tick_us_ = now_us;
}

std::int64_t lesson_core::play(std::int64_t now_us) {
  tick(now_us);
  while (!over_) {
    if (next_ == commands_.size()) {
      finish("the lesson is over: the keyboard is yours", now_us);
      break;
    }
    const script_command& c = commands_[next_];
    if (!begun_) {
      if (paused_ && !one_step_) return never;
      begun_ = true;
      waited_us_ = 0;
      last_tick_us_ = now_us;
      cut_short_ = false;
      if (!begin(c, now_us)) {
        begun_ = false;
        ++next_;
        continue;
      }
      if (paused_ && c.what != kind::type) one_step_ = false;  // the step taken: still again
    }
    if (cut_short_ || ((!paused_ || c.what == kind::type) && done(c))) {
      begun_ = false;
      ++next_;
      continue;
    }
    return due(c, now_us);
  }
  return never;
}

bool lesson_core::begin(const script_command& c, std::int64_t now_us) {
  switch (c.what) {
    case kind::type:
      typed_ = 0;
      return !done(c);
    case kind::idle:
    case kind::wait:
    case kind::pause:
      return true;
    case kind::caption:
      caption_ = c.text;
      return false;
    case kind::speed:
      stage_.speed(c.rate);
      return false;
    case kind::click:
    case kind::double_click:
    case kind::wheel:
    case kind::press:
    case kind::release:
      // A full ring drops it, as the window drops a click nobody reads in time.
      for (const platform::mouse_event& e : script_mouse_events(c, pointer_))
        platform::push_mouse(vm_, e);
      return false;
    case kind::png:
    case kind::text:
    case kind::numbers:
      say(stage_.save(c));
      return false;
    case kind::record:
      say(stage_.record(c, now_us));
      return false;
    case kind::stop:
      say(stage_.stop_recording(now_us));
      return false;
  }
  return false;
}

bool lesson_core::done(const script_command& c) {
  switch (c.what) {
    case kind::type: {
      // A full ring takes the rest as the program reads what waits.
      const auto* bytes = reinterpret_cast<const std::uint8_t*>(c.keys.data());
      while (typed_ < c.keys.size()) {
        const std::uint32_t n = (bytes[typed_] == 0 && typed_ + 1 < c.keys.size()) ? 2 : 1;
        if (!platform::push_key(vm_, bytes + typed_, n)) return false;
        typed_ += n;
      }
      return true;
    }
    case kind::idle:
      if (vm_.waiting_for_input.load(std::memory_order_relaxed) != 0 &&
          platform::keys_waiting(vm_) == 0)
        return true;
      if (waited_us_ < longest_idle_us) return false;
      std::fprintf(stderr, "chaoslab: line %d: the program still runs after 60 s\n", c.line);
      return true;
    case kind::wait:
      return waited_us_ >= c.ms * 1000;
    default:
      return false;  // a pause: the teacher's keys end it
  }
}

std::int64_t lesson_core::due(const script_command& c, std::int64_t now_us) const {
  if (paused_) return never;
  switch (c.what) {
    case kind::wait:
      return now_us + std::max<std::int64_t>(c.ms * 1000 - waited_us_, 0);
    case kind::pause:
      return never;
    default:
      return now_us + look_us;
  }
}

bool lesson_core::at_pause() const { return begun_ && commands_[next_].what == kind::pause; }

void lesson_core::key(teacher_key k, std::int64_t now_us) {
  if (over_) return;
  tick(now_us);
  switch (k) {
    case teacher_key::space:
      if (paused_)
        paused_ = false;
      else if (at_pause())
        cut_short_ = true;
      else
        paused_ = true;
      break;
    case teacher_key::right:
      cut_short_ = begun_;
      one_step_ = paused_;
      break;
    case teacher_key::escape:
      finish("the lesson stopped: the keyboard is yours", now_us);
      break;
  }
}

void lesson_core::finish(const std::string& message, std::int64_t now_us) {
  over_ = true;
  caption_.clear();
  say(stage_.stop_recording(now_us));
  say(message);
}

void lesson_core::say(const std::string& message) {
  if (message.empty()) return;
  message_ += (message_.empty() ? "" : "; ") + message;
}

std::string lesson_core::title() const {
  if (over_) return "";
  std::string t = caption_;
  if (paused_)
    t += t.empty() ? "paused (Space goes on)" : " (paused: Space goes on)";
  else if (at_pause())
    t += t.empty() ? "Space goes on" : " (Space goes on)";
  return t;
}

std::string lesson_core::take_message() {
  std::string m;
  m.swap(message_);
  return m;
}

}  // namespace display
