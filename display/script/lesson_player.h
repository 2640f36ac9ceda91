#pragma once
// Lessons: the runner's scripts (script.h) played in the window on the real clock, by the lesson
// core that the page plays them with too (lesson_core.h). type, wait and idle play as in the
// runner, png and text write their files, numbers has the program write its numbers table, record
// and stop make a recording; pause waits for the
// teacher and caption says what the class sees. While a lesson plays, the keyboard is the
// teacher's (lesson_core.h); other keys never reach the program, so a stray key cannot derail
// the lesson.

#include <cstdint>
#include <string>
#include <vector>

#include "display/pictures/recorder.h"
#include "display/script/lesson_core.h"
#include "display/script/script.h"
#include "platform/video_memory.h"

namespace display {

class lesson_player final : private lesson_stage {
 public:
  using teacher_key = lesson_core::teacher_key;
  static constexpr std::int64_t never = lesson_core::never;

  // How long a numbers command waits for the program's answer (a million rows take under a
  // second to write).
  static constexpr std::int64_t numbers_wait_us = 5000000;

  lesson_player(platform::video_memory& vm, std::vector<script_command> commands);

  // Plays what is due at now_us (microseconds of the real clock); returns when it next needs to.
  std::int64_t play(std::int64_t now_us);
  // One of the teacher's keys.
  void key(teacher_key k, std::int64_t now_us) { core_.key(k, now_us); }

  // True until the lesson has ended or was stopped: then the keyboard is the user's.
  bool playing() const { return core_.playing(); }
  // What the title says of the lesson: its caption, and that it waits for the teacher.
  std::string title() const { return core_.title(); }
  // A message for the title once (a file written or not, the lesson's end), then empty.
  std::string take_message() { return core_.take_message(); }
  // The window closes: a recording running ends now. What the title would have said of it.
  std::string end_recording(std::int64_t now_us);

 private:
  // The window's stage: the pace in the screen, files beside the lesson, the recorder.
  void speed(std::uint32_t rate) override;
  std::string save(const script_command& c) override;
  std::string record(const script_command& c, std::int64_t now_us) override;
  std::string stop_recording(std::int64_t now_us) override;
  std::string save_numbers(const script_command& c);  // the program writes them, as for the runner
  std::string fault(const std::string& error);        // said, and on stderr

  platform::video_memory& vm_;
  recorder recorder_;
  lesson_core core_;
};

}  // namespace display
