// The page's lessons: a lesson's script is read by the same parser as the runner's and the
// window's (display/script/script.h) and played by the window's lesson core
// (display/script/lesson_core.h) on the page's screen. The page's lesson.js drives it through the
// functions below on the browser's clock, and does for it what only a browser can: the pace
// control, a recording of the screen, the numbers as a download.

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "display/script/lesson_core.h"
#include "display/script/script.h"
#include "web/page_host.h"

namespace {

// clang-format off
// What the core asks of the page, in lesson.js (chaoslabLessonStage).
EM_JS(void, chaoslab_stage_speed, (int rate), { window.chaoslabLessonStage.speed(rate); });
EM_JS(void, chaoslab_stage_record, (), { window.chaoslabLessonStage.record(); });
EM_JS(void, chaoslab_stage_stop, (), { window.chaoslabLessonStage.stop(); });
EM_JS(void, chaoslab_stage_note, (const char* text), { console.info(UTF8ToString(text)); });
// The page's Numbers, named as the lesson names the file: it asks through the video memory.
EM_JS(void, chaoslab_stage_numbers, (const char* name), { window.chaoslab.saveNumbers(UTF8ToString(name)); });
// clang-format on

// The page writes no files: its numbers are a download, as the Numbers button's, and its
// recordings are the browser's; they say nothing in the caption line.
class page_stage final : public display::lesson_stage {
 public:
  void speed(std::uint32_t rate) override { chaoslab_stage_speed(static_cast<int>(rate)); }
  std::string save(const display::script_command& c) override {
    if (c.what == display::script_command::kind::numbers) {
      chaoslab_stage_numbers(c.file.c_str());
      return "";
    }
    const std::string note = "chaoslab: the page writes no files (" +
                             std::string(display::command_word(c.what)) + " " + c.file +
                             "); the lesson goes on";
    chaoslab_stage_note(note.c_str());
    return "";
  }
  std::string record(const display::script_command&, std::int64_t) override {
    chaoslab_stage_record();
    return "";
  }
  std::string stop_recording(std::int64_t) override {
    chaoslab_stage_stop();
    return "";
  }
};

char lesson_buffer[1 << 16];
page_stage stage;
std::unique_ptr<display::lesson_core> lesson;

int put(const std::string& out) {
  const std::size_t n = std::min(out.size(), sizeof lesson_buffer);
  out.copy(lesson_buffer, n);
  return static_cast<int>(n);
}

std::int64_t microseconds(double ms) { return static_cast<std::int64_t>(std::llround(ms * 1000)); }

}  // namespace

extern "C" {

char* chaoslab_lesson_buffer() { return lesson_buffer; }
int chaoslab_lesson_buffer_size() { return static_cast<int>(sizeof lesson_buffer); }

// Reads the lesson of `length` bytes in the buffer, to be played from the next
// chaoslab_lesson_play. Returns 0, or minus the length of the reason written into the buffer
// when a line is refused.
int chaoslab_lesson_load(int length) {
  if (length < 0 || length > static_cast<int>(sizeof lesson_buffer)) return -put("too long");
  std::vector<display::script_command> commands;
  std::string error;
  if (!display::parse_script(std::string_view(lesson_buffer, static_cast<std::size_t>(length)),
                             commands, error))
    return -put(error);
  lesson = std::make_unique<display::lesson_core>(web::page_screen(), stage, std::move(commands));
  return 0;
}

// Plays what is due at now_ms (the page's clock, in milliseconds); returns when the page next
// calls, or -1 when nothing is due until a key of the teacher's.
double chaoslab_lesson_play(double now_ms) {
  if (!lesson) return -1;
  const std::int64_t due = lesson->play(microseconds(now_ms));
  return due == display::lesson_core::never ? -1 : static_cast<double>(due) / 1000;
}

// A key of the teacher's: 0 Space, 1 the right arrow, 2 Esc.
void chaoslab_lesson_key(int k, double now_ms) {
  if (!lesson || k < 0 || k > 2) return;
  lesson->key(static_cast<display::lesson_core::teacher_key>(k), microseconds(now_ms));
}

int chaoslab_lesson_playing() { return lesson && lesson->playing() ? 1 : 0; }

// What the caption line shows while the lesson plays, UTF-8; valid until the next call.
const char* chaoslab_lesson_title() {
  static std::string title;
  title = lesson ? lesson->title() : "";
  return title.c_str();
}

// What the lesson said since the last call (its end), UTF-8; valid until the next call.
const char* chaoslab_lesson_message() {
  static std::string message;
  message = lesson ? lesson->take_message() : "";
  return message.c_str();
}

}  // extern "C"
