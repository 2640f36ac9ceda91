#pragma once
// The editing state of a typed line, fed one key at a time. Pure: the screen and the bell belong
// to the caller.

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Keys: characters 32..255 insert at the cursor; Backspace (8) deletes before it and Del (0, 83)
// at it; Left (0, 75), Right (0, 77), Home (0, 71) and End (0, 79) move the cursor; Esc (27)
// clears the line; Enter (13) ends it. Every other key is ignored.
class line_editor {
 public:
  explicit line_editor(std::size_t capacity);  // the longest line accepted

  // edited: the text or the cursor changed; done: Enter; refused: the line is full or there is
  // nothing to delete (the caller rings the bell); ignored: the key had no effect (a move past
  // either end, Esc on an empty line, a key without meaning here).
  enum class outcome { edited, done, refused, ignored };

  // One key as poll_key gives it: one character, or "\0" followed by the scan code.
  outcome press(std::string_view key);

  const std::string& text() const { return text_; }  // code page 437 characters
  std::size_t cursor() const { return cursor_; }     // 0..text().size()

 private:
  outcome press_extended(unsigned char scan_code);

  std::size_t capacity_;
  std::string text_;
  std::size_t cursor_ = 0;
};

}  // namespace platform
