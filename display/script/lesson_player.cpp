#include "display/script/lesson_player.h"

#include <algorithm>
#include <cstdio>

#include "display/script/headless_runner.h"
#include "platform/keys.h"

namespace display {

namespace {

using kind = script_command::kind;

// How often the player looks whether the program waits, or has room for more keys.
constexpr std::int64_t look_us = 10000;
// An idle that never comes goes on after this long, as the runner's does.
constexpr std::int64_t longest_idle_us = 60LL * 1000000;

}  // namespace

lesson_player::lesson_player(platform::video_memory& vm, std::vector<script_command> commands)
    : vm_(vm), commands_(std::move(commands)) {}

void lesson_player::tick(std::int64_t now_us) {
  if (begun_ && !paused_) waited_us_ += now_us - last_tick_us_;
  last_tick_us_ = now_us;
}

std::int64_t lesson_player::play(std::int64_t now_us) {
  tick(now_us);
  recorder_.look(vm_, now_us);
  if (const std::string failure = recorder_.take_failure(); !failure.empty()) fault(failure);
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
    const std::int64_t when = due(c, now_us);
    return recorder_.recording() ? std::min(when, now_us + recorder::frame_interval_us) : when;
  }
  return never;
}

bool lesson_player::begin(const script_command& c, std::int64_t now_us) {
  std::string error;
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
      vm_.pace_rate.store(c.rate, std::memory_order_relaxed);
      return false;
    case kind::click:
    case kind::double_click:
    case kind::wheel:
      // A full ring drops it, as the window drops a click nobody reads in time.
      platform::push_mouse(vm_, script_mouse_event(c, pointer_));
      return false;
    case kind::png:
    case kind::text:
      if (save_screen(c, vm_, error))
        say("saved " + c.file);
      else
        fault(error);
      return false;
    case kind::record:
      if (recorder_.start(c.file, c.width, false, vm_, now_us, error))
        say("recording to " + c.file);
      else
        fault("line " + std::to_string(c.line) + ": " + error);
      return false;
    case kind::stop:
      stop_recording(now_us);
      return false;
  }
  return false;
}

bool lesson_player::done(const script_command& c) {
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

std::int64_t lesson_player::due(const script_command& c, std::int64_t now_us) const {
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

void lesson_player::key(teacher_key k, std::int64_t now_us) {
  if (over_) return;
  tick(now_us);
  const bool at_pause = begun_ && commands_[next_].what == kind::pause;
  switch (k) {
    case teacher_key::space:
      if (paused_)
        paused_ = false;
      else if (at_pause)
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

void lesson_player::finish(const std::string& message, std::int64_t now_us) {
  over_ = true;
  caption_.clear();
  stop_recording(now_us);
  say(message);
}

void lesson_player::stop_recording(std::int64_t now_us) {
  if (!recorder_.recording()) return;
  std::string error;
  const std::string file = recorder_.path();
  if (recorder_.stop(now_us, error))
    say("recording saved to " + file);
  else
    fault(error);
}

std::string lesson_player::end_recording(std::int64_t now_us) {
  stop_recording(now_us);
  return take_message();
}

void lesson_player::say(const std::string& message) {
  message_ += (message_.empty() ? "" : "; ") + message;
}

void lesson_player::fault(const std::string& error) {
  std::fprintf(stderr, "chaoslab: %s\n", error.c_str());
  say(error);
}

std::string lesson_player::title() const {
  if (over_) return "";
  std::string t = caption_;
  const bool at_pause = begun_ && commands_[next_].what == kind::pause;
  if (paused_)
    t += t.empty() ? "paused (Space goes on)" : " (paused: Space goes on)";
  else if (at_pause)
    t += t.empty() ? "Space goes on" : " (Space goes on)";
  return t;
}

std::string lesson_player::take_message() {
  std::string m;
  m.swap(message_);
  return m;
}

}  // namespace display
