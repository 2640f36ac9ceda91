#include "launcher/notice.h"

#include "platform/screen_reading.h"

namespace launcher {

notice::notice(platform::machine& m, std::string sentence)
    : m_(m), sentence_(platform::cp437_from_utf8(sentence)) {}

int notice::run() {
  // Whatever the batch file printed before stays; the notice starts on a line of its own.
  if (m_.cursor_column() > 1) m_.print_text("", platform::end_line);
  m_.set_cursor(std::nullopt, std::nullopt, 1);
  print_wrapped(sentence_);
  m_.print_text("", platform::end_line);
  m_.print_text("Press any key to return to the menu.", platform::stay);
  m_.read_key();
  m_.print_text("", platform::end_line);
  return 0;
}

void notice::print_wrapped(const std::string& text) {
  // Breaks between words so that no word is split at the right edge of the screen.
  std::size_t column = 1;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t space = text.find(' ', i);
    const std::size_t end = space == std::string::npos ? text.size() : space;
    std::string word = text.substr(i, end - i);
    i = end == text.size() ? end : end + 1;
    if (word.empty()) continue;
    if (column > 1 && column + 1 + word.size() > platform::text_columns + 1) {
      m_.print_text("", platform::end_line);
      column = 1;
    } else if (column > 1) {
      m_.print_text(" ", platform::stay);
      ++column;
    }
    // A word longer than a row simply runs on to the next one.
    m_.print_text(word, platform::stay);
    column = (column - 1 + word.size()) % platform::text_columns + 1;
  }
  m_.print_text("", platform::end_line);
}

}  // namespace launcher
