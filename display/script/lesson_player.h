#pragma once
// Lessons: the runner's scripts (script.h) played in the window on the real clock. type, wait
// and idle play as in the runner, png and text write their files, record and stop make a
// recording; pause waits for the teacher and caption says what the class sees. While a lesson
// plays, the keyboard is the teacher's: Space pauses and goes on, the right arrow takes the next
// step now, Esc stops the lesson and gives the keyboard back; other keys never reach the program,
// so a stray key cannot derail the lesson.

#include <cstdint>
#include <string>
#include <vector>

#include "display/pictures/recorder.h"
#include "display/script/script.h"
#include "platform/video_memory.h"

namespace display {

class lesson_player {
 public:
  enum class teacher_key { space, right, escape };
  // Never: nothing is due.
  static constexpr std::int64_t never = INT64_MAX;

  lesson_player(platform::video_memory& vm, std::vector<script_command> commands);

  // Plays what is due at now_us (microseconds of the real clock); returns when it next needs to.
  std::int64_t play(std::int64_t now_us);
  // One of the teacher's keys.
  void key(teacher_key k, std::int64_t now_us);

  // True until the lesson has ended or was stopped: then the keyboard is the user's.
  bool playing() const { return !over_; }
  // What the title says of the lesson: its caption, and that it waits for the teacher.
  std::string title() const;
  // A message for the title once (a file written or not, the lesson's end), then empty.
  std::string take_message();
  // The window closes: a recording running ends now. What the title would have said of it.
  std::string end_recording(std::int64_t now_us);

 private:
  // Starts command c; false when it is done at once.
  bool begin(const script_command& c, std::int64_t now_us);
  // True when the command begun last is done.
  bool done(const script_command& c);
  // When the command begun last needs another look.
  std::int64_t due(const script_command& c, std::int64_t now_us) const;
  void finish(const std::string& message, std::int64_t now_us);
  void stop_recording(std::int64_t now_us);
  void say(const std::string& message);
  void fault(const std::string& error);  // said, and on stderr
  void tick(std::int64_t now_us);

  platform::video_memory& vm_;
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
  recorder recorder_;
};

}  // namespace display
