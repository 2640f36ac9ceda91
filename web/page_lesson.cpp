// The page's lessons: a lesson's script is read by the same parser as the runner's and the
// window's (display/script.h); the page's lesson player (lesson.js) plays what it says. The
// commands come back to the page in the buffer the script was put in, one after another: the
// command's word, its milliseconds (a speed's rate), its keys in hex, its text (or file), and
// the mouse event of a click, doubleclick or wheel (what, x, y, button and steps, with blanks
// between), each ended by 0x1f, and 0x1e after each command.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "display/script/script.h"

namespace {

char lesson_buffer[1 << 16];

int put(const std::string& out) {
  const std::size_t n = std::min(out.size(), sizeof lesson_buffer);
  out.copy(lesson_buffer, n);
  return static_cast<int>(n);
}

}  // namespace

extern "C" {

char* chaoslab_lesson_buffer() { return lesson_buffer; }
int chaoslab_lesson_buffer_size() { return static_cast<int>(sizeof lesson_buffer); }

// Parses the lesson of `length` bytes in the buffer. Returns the length of the commands written
// back into it, or minus the length of the reason when a line is refused.
int chaoslab_parse_lesson(int length) {
  if (length < 0 || length > static_cast<int>(sizeof lesson_buffer)) return -put("too long");
  std::vector<display::script_command> commands;
  std::string error;
  if (!display::parse_script(std::string_view(lesson_buffer, static_cast<std::size_t>(length)),
                             commands, error))
    return -put(error);
  std::string out;
  static const char hex[] = "0123456789abcdef";
  display::script_pointer pointer;
  for (const display::script_command& c : commands) {
    using kind = display::script_command::kind;
    out.append(display::command_word(c.what)).push_back('\x1f');
    // A speed's rate stands where a wait's milliseconds do.
    out.append(std::to_string(c.what == kind::speed ? c.rate : c.ms)).push_back('\x1f');
    for (unsigned char b : c.keys) out.append({hex[b >> 4], hex[b & 15]});
    out.push_back('\x1f');
    out.append(c.file.empty() ? c.text : c.file).push_back('\x1f');
    if (c.what == kind::click || c.what == kind::double_click || c.what == kind::wheel) {
      const platform::mouse_event e = display::script_mouse_event(c, pointer);
      for (int n : {static_cast<int>(e.what), e.x, e.y, e.button, e.wheel})
        out.append(std::to_string(n)).push_back(' ');
    }
    out.push_back('\x1f');
    out.push_back('\x1e');
  }
  if (out.size() > sizeof lesson_buffer) return -put("too many commands");
  return put(out);
}

}  // extern "C"
