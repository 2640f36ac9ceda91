/*
 * Tests the line editor by feeding it keys and comparing its text, cursor and last outcome with
 * what is expected. A table of scripts covers editing, limits and keys without effect, with
 * helpers that turn plain text into single keys and join key lists. A second test sweeps the
 * single-byte keys from 0 to 255, apart from the three control keys that have a meaning.
 */
#include "platform/line_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

using namespace std::string_literals;
using outcome = line_editor::outcome;

// The explicit length keeps the leading zero byte; without it the constructor would stop there and
// give an empty string. 0x4b is 75, the scan code for Left.
const std::string left("\0\x4b", 2);
const std::string right("\0\x4d", 2);
const std::string home("\0\x47", 2);
const std::string end_key("\0\x4f", 2);
const std::string del("\0\x53", 2);
const std::string up("\0\x48", 2);
const std::string backspace = "\x08";
const std::string enter = "\r";
const std::string escape = "\x1b";

// Presses each key and returns the outcome of the last one.
outcome press_all(line_editor& editor, const std::vector<std::string>& keys) {
  // This start value stands as the result when the key list is empty.
  outcome last = outcome::ignored;
  for (const auto& key : keys) last = editor.press(key);
  return last;
}

std::vector<std::string> chars(const std::string& text) {
  std::vector<std::string> keys;
  for (char c : text) keys.emplace_back(1, c);
  return keys;
}

// One table row: the keys to press in a new editor of the given capacity, then the text, cursor
// and last outcome expected. The name labels a failure.
struct script {
  const char* name;
  std::size_t capacity;
  std::vector<std::string> keys;
  std::string text;
  std::size_t cursor;
  outcome last;
};

// Lets a row append special keys to typed text. The left list is taken by value, so it can be
// extended and returned without touching the caller's.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(LineEditor, KeySequences) {
  // The outcome column checks the final key alone; effects of earlier keys show up in the text and
  // cursor. In "full line refuses in the middle", "abc" fills capacity 3, Left puts the cursor at
  // 2, and the refused "x" must leave both as they were.
  const script scripts[] = {
      {"typing", 10, chars("3.2"), "3.2", 3, outcome::edited},
      {"enter ends and keeps the text", 10, chars("ab") + std::vector{enter}, "ab", 2,
       outcome::done},
      {"enter on an empty line", 10, {enter}, "", 0, outcome::done},
      {"full line refuses", 3, chars("abcd"), "abc", 3, outcome::refused},
      {"full line refuses in the middle", 3, chars("abc") + std::vector{left, "x"s}, "abc", 2,
       outcome::refused},
      {"capacity 0", 0, chars("a"), "", 0, outcome::refused},
      {"capacity 0 still ends", 0, chars("a") + std::vector{enter}, "", 0, outcome::done},
      {"backspace", 10, chars("abc") + std::vector{backspace}, "ab", 2, outcome::edited},
      {"backspace at the start", 10, chars("ab") + std::vector{home, backspace}, "ab", 0,
       outcome::refused},
      {"backspace on nothing", 10, {backspace}, "", 0, outcome::refused},
      {"backspace in the middle", 10, chars("abc") + std::vector{left, backspace}, "ac", 1,
       outcome::edited},
      {"insert in the middle", 10, chars("ac") + std::vector{left, "b"s}, "abc", 2,
       outcome::edited},
      {"home then type", 10, chars("bc") + std::vector{home, "a"s}, "abc", 1, outcome::edited},
      {"end after home", 10, chars("abc") + std::vector{home, end_key}, "abc", 3, outcome::edited},
      {"left at the start", 10, chars("a") + std::vector{home, left}, "a", 0, outcome::ignored},
      {"right at the end", 10, chars("a") + std::vector{right}, "a", 1, outcome::ignored},
      {"right after left", 10, chars("ab") + std::vector{left, left, right}, "ab", 1,
       outcome::edited},
      {"home at the start", 10, {home}, "", 0, outcome::ignored},
      {"del at the cursor", 10, chars("abc") + std::vector{home, del}, "bc", 0, outcome::edited},
      {"del at the end", 10, chars("abc") + std::vector{del}, "abc", 3, outcome::refused},
      {"escape clears", 10, chars("abc") + std::vector{left, escape}, "", 0, outcome::edited},
      {"escape on nothing", 10, {escape}, "", 0, outcome::ignored},
      {"typing after escape", 10, chars("abc") + std::vector{escape, "x"s}, "x", 1,
       outcome::edited},
      {"other keys", 10,
       chars("ab") + std::vector{up, "\x01"s, "\t"s, "\n"s, ""s, std::string(1, '\0'), "xy"s,
                                 std::string("\0\x4b\x4b", 3)},
       "ab", 2, outcome::ignored},
  };
  for (const auto& s : scripts) {
    // A new editor for each row, so no text or cursor carries over from the row before.
    line_editor editor(s.capacity);
    outcome last = press_all(editor, s.keys);
    EXPECT_EQ(editor.text(), s.text) << s.name;
    EXPECT_EQ(editor.cursor(), s.cursor) << s.name;
    EXPECT_EQ(last, s.last) << s.name;
  }
}

TEST(LineEditor, AcceptsEveryCharacterFrom32To255) {
  // Capacity 300 leaves room for the 224 characters typed below, so none is refused for a full
  // line.
  line_editor editor(300);
  std::string expected;
  for (int c = 32; c <= 255; ++c) {
    ASSERT_EQ(editor.press(std::string(1, static_cast<char>(c))), outcome::edited) << c;
    expected += static_cast<char>(c);
  }
  EXPECT_EQ(editor.text(), expected);
  for (int c = 0; c < 32; ++c) {
    // Backspace, Enter and Esc give other outcomes here, and Backspace and Esc would also change
    // the text that the last check compares.
    if (c == 8 || c == 13 || c == 27) continue;
    EXPECT_EQ(editor.press(std::string(1, static_cast<char>(c))), outcome::ignored) << c;
  }
  EXPECT_EQ(editor.text(), expected);
}

}  // namespace
}  // namespace platform
