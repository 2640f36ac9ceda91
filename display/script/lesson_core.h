#pragma once
// A lesson's steps, wherever it plays: the window (player.h) and the page (web/page_lesson.cpp)
// drive the same core, each on its own clock. The core types the lesson's keys, clicks and
// waits on the program's screen; what only the place it plays in can do (a speed shown on its
// controls, the screen's files, a recording) it asks of the lesson's stage. While a lesson plays,
// the keyboard is the teacher's: Space pauses and goes on, the right arrow takes the next step
// now, Esc stops the lesson and gives the keyboard back.

#include <cstdint>
#include <string>
#include <vector>

#include "display/script/script.h"
#include "platform/video_memory.h"

namespace display {

// What a lesson asks of the place it plays in. Each answer is what the lesson says of it (empty
// for nothing).
class lesson_stage {
 public:
  virtual ~lesson_stage() = default;
  virtual void speed(std::uint32_t rate) = 0;
  // png and text: the screen as a file; numbers: the program's numbers table as CSV.
  virtual std::string save(const script_command& c) = 0;
  virtual std::string record(const script_command& c, std::int64_t now_us) = 0;
  // A recording running ends (the lesson's stop, or its end); nothing when none runs.
  virtual std::string stop_recording(std::int64_t now_us) = 0;
};

class lesson_core {
 public:
  enum class teacher_key { space, right, escape };
  // Never: nothing is due.
  static constexpr std::int64_t never = INT64_MAX;
  // How often the core looks whether the program waits, or has room for more keys.
  static constexpr std::int64_t look_us = 10000;
  // An idle that never comes goes on after this long, as the runner's does.
  static constexpr std::int64_t longest_idle_us = 60LL * 1000000;

  lesson_core(platform::video_memory& vm, lesson_stage& stage,
              std::vector<script_command> commands);

  // Plays what is due at now_us (microseconds of the host's clock); returns when it next needs to.
  std::int64_t play(std::int64_t now_us);
  // One of the teacher's keys; the host plays again at once.
  void key(teacher_key k, std::int64_t now_us);

  // True until the lesson has ended or was stopped: then the keyboard is the user's.
  bool playing() const { return !over_; }
  // What the lesson shows while it plays: its caption, and that it waits for the teacher.
  std::string title() const;
  // Adds to what the lesson says next.
  void say(const std::string& message);
  // What the lesson said since the last call (files, recordings, its end), then empty.
  std::string take_message();

 private:
  // Starts command c; false when it is done at once.
  bool begin(const script_command& c, std::int64_t now_us);
  // True when the command begun last is done.
  bool done(const script_command& c);
  // When the command begun last needs another look.
  std::int64_t due(const script_command& c, std::int64_t now_us) const;
  void finish(const std::string& message, std::int64_t now_us);
  void tick(std::int64_t now_us);
  bool at_pause() const;

  platform::video_memory& vm_;
  lesson_stage& stage_;
  std::vector<script_command> commands_;
  std::size_t next_ = 0;    // the command playing, or the next to begin
  bool begun_ = false;      // commands_[next_] has begun
  bool paused_ = false;     // Space: the lesson stands still until Space again
  bool one_step_ = false;   // the right arrow while paused: on to the next wait, then still
  bool cut_short_ = false;  // the right arrow: the wait playing now is over
  bool over_ = false;       // played to the end, or stopped with Esc
  std::int64_t waited_us_ = 0, last_tick_us_ = 0;
  std::size_t typed_ = 0;   // bytes of a type command in the ring so far
  script_pointer pointer_;  // where the last click was
  std::string caption_, message_;
};

}  // namespace display
