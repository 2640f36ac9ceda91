/*
 * Applies one key at a time to a text and a cursor and reports what came of it. Two-byte keys that
 * start with 0 go to press_extended; single bytes insert, delete, clear or end the line.
 * Throughout, the cursor stays within 0 to the text's length.
 */
#include "platform/line_editor.h"

namespace platform {
namespace {

constexpr unsigned char backspace = 8;
constexpr unsigned char enter = 13;
constexpr unsigned char escape = 27;
constexpr unsigned char first_printable = 32;

constexpr unsigned char scan_home = 71;
constexpr unsigned char scan_left = 75;
constexpr unsigned char scan_right = 77;
constexpr unsigned char scan_end = 79;
constexpr unsigned char scan_delete = 83;

}  // namespace

line_editor::line_editor(std::size_t capacity) : capacity_(capacity) {}

line_editor::outcome line_editor::press(std::string_view key) {
  if (key.size() == 2 && key[0] == '\0') return press_extended(static_cast<unsigned char>(key[1]));
  if (key.size() != 1) return outcome::ignored;
  // Unsigned, since a plain char may be negative above 127 and would then fail the printable test
  // below.
  unsigned char c = static_cast<unsigned char>(key[0]);
  if (c >= first_printable) {
    if (text_.size() >= capacity_) return outcome::refused;
    text_.insert(cursor_++, 1, key[0]);
    return outcome::edited;
  }
  switch (c) {
    case backspace:
      if (cursor_ == 0) return outcome::refused;
      // Stepping back first makes the cursor name the character before it: in "abc" with cursor 2,
      // "b" goes and the cursor becomes 1.
      text_.erase(--cursor_, 1);
      return outcome::edited;
    case enter:
      return outcome::done;
    case escape:
      if (text_.empty()) return outcome::ignored;
      text_.clear();
      cursor_ = 0;
      return outcome::edited;
    default:
      return outcome::ignored;
  }
}

line_editor::outcome line_editor::press_extended(unsigned char scan_code) {
  std::size_t before = cursor_;
  switch (scan_code) {
    case scan_left:
      if (cursor_ > 0) --cursor_;
      break;
    case scan_right:
      if (cursor_ < text_.size()) ++cursor_;
      break;
    case scan_home:
      cursor_ = 0;
      break;
    case scan_end:
      cursor_ = text_.size();
      break;
    case scan_delete:
      if (cursor_ == text_.size()) return outcome::refused;
      text_.erase(cursor_, 1);
      return outcome::edited;
    default:
      return outcome::ignored;
  }
  // A move stopped at either end leaves the cursor as it was and so counts as ignored.
  return cursor_ == before ? outcome::ignored : outcome::edited;
}

}  // namespace platform
