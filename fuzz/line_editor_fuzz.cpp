// Random key sequences: the line never outgrows its capacity, the cursor never leaves it, and a
// key that was refused or ignored changes nothing.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/check.h"
#include "platform/line_editor.h"

using fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::size_t capacity = data[0] % 64;  // small capacities reach "full" often
  platform::line_editor editor(capacity);
  using outcome = platform::line_editor::outcome;

  for (std::size_t i = 1; i < size; ++i) {
    std::string key(1, static_cast<char>(data[i]));
    if (data[i] == 0 && i + 1 < size) key += static_cast<char>(data[++i]);  // an extended key

    std::string before = editor.text();
    std::size_t cursor_before = editor.cursor();
    outcome result = editor.press(key);

    check(editor.text().size() <= capacity);
    check(editor.cursor() <= editor.text().size());
    if (result != outcome::edited) {
      check(editor.text() == before);
      check(editor.cursor() == cursor_before);
    }
    if (key.size() == 1 && data[i] >= 32) {
      check(result == (before.size() < capacity ? outcome::edited : outcome::refused));
      if (result == outcome::edited) check(editor.text().size() == before.size() + 1);
    }
    if (key == "\r") check(result == outcome::done);
  }
  return 0;
}
