// Numbers and typed input: the standard form, picture formats, typed lines and numbers.

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/line_editor.h"
#include "platform/machine.h"
#include "platform/machine_state.h"

namespace platform {

void machine::print_number(float value, line_end how) { print_text(standard_form(value), how); }
void machine::print_number(double value, line_end how) { print_text(standard_form(value), how); }
void machine::print_number(int value, line_end how) {
  print_text(standard_form(static_cast<long long>(value)), how);
}

void machine::print_formatted(std::string_view format, std::initializer_list<format_value> values,
                              line_end how) {
  print_text(picture_form(format, std::span<const format_value>(values.begin(), values.size())),
             how);
}

std::string machine::edit_line(std::size_t capacity, bool echo) {
  if (vm_.cursor_column > text_columns) new_line();
  const int row = vm_.cursor_row, start = vm_.cursor_column;
  line_editor editor(capacity);
  std::size_t shown = 0;  // characters of the echo on the screen
  for (;;) {
    const int k = read_key();
    std::string key(1, static_cast<char>(k));
    if (k == 0) key.push_back(static_cast<char>(read_key()));
    const line_editor::outcome o = editor.press(key);
    if (o == line_editor::outcome::done) break;
    if (o == line_editor::outcome::refused) {
      vm_.bell_counter.fetch_add(1, std::memory_order_relaxed);
      changed();
      continue;
    }
    if (o != line_editor::outcome::edited || !echo) continue;
    const std::string& text = editor.text();
    vm_.cursor_row = static_cast<std::uint8_t>(row);
    vm_.cursor_column = static_cast<std::uint8_t>(start);
    std::string painted = text;
    if (shown > text.size()) painted.append(shown - text.size(), ' ');
    for (char c : painted) put_character(static_cast<std::uint8_t>(c));
    shown = text.size();
    vm_.cursor_column = static_cast<std::uint8_t>(start + static_cast<int>(editor.cursor()));
    changed();
  }
  return editor.text();
}

namespace {
std::size_t line_capacity(int start_column) {
  // Up to column 79, so the echo and the cursor after it stay on the row.
  const int room = text_columns - std::min(start_column, text_columns);
  return std::min<std::size_t>(machine::max_line_length, static_cast<std::size_t>(room));
}
}  // namespace

namespace {
// The whole screen as it was before a refusal: its cells and its pixels.
struct screen_copy {
  text_cell text[text_rows][text_columns];
  std::uint8_t pixels[screen_height][screen_width];
};
}  // namespace

std::string machine::ask(std::string_view prompt, std::size_t longest,
                         const std::function<bool(const std::string&)>& taken,
                         std::optional<std::pair<int, int>> redo_at) {
  std::unique_ptr<screen_copy> before;  // taken at the first refusal
  const int prompt_row = vm_.cursor_row, prompt_column = vm_.cursor_column;
  int answer_row = 0, answer_column = 0;
  std::size_t capacity = 0, first_length = 0;
  for (;;) {
    print_text(prompt, stay);
    print_text("? ", stay);
    if (vm_.cursor_column > text_columns) new_line();
    if (!before) {
      answer_row = vm_.cursor_row;
      answer_column = vm_.cursor_column;
      capacity = std::min(longest, line_capacity(answer_column));
    }
    // A prompt asked again takes no longer answer than the first could show.
    const std::string typed = edit_line(std::min(capacity, line_capacity(vm_.cursor_column)), true);
    if (taken(typed)) {
      if (before) {
        // As if the answer had been typed at the first asking: the screen from before the
        // refusal, with this answer over the refused one.
        std::memcpy(vm_.text, before->text, sizeof vm_.text);
        std::memcpy(vm_.pixels, before->pixels, sizeof vm_.pixels);
        vm_.cursor_row = static_cast<std::uint8_t>(answer_row);
        vm_.cursor_column = static_cast<std::uint8_t>(answer_column);
        std::string shown = typed;
        if (first_length > shown.size()) shown.append(first_length - shown.size(), ' ');
        for (char c : shown) put_character(static_cast<std::uint8_t>(c));
      }
      new_line();
      changed();
      return typed;
    }
    if (!before) {
      before = std::make_unique<screen_copy>();
      std::memcpy(before->text, vm_.text, sizeof vm_.text);
      std::memcpy(before->pixels, vm_.pixels, sizeof vm_.pixels);
      first_length = typed.size();
    }
    if (!redo_at) {
      new_line();
      print_text("Redo from start", end_line);
      continue;
    }
    set_cursor(redo_at->first, redo_at->second);
    print_text("Redo from start", stay);
    // The refused answer goes; the prompt comes again in its own place.
    set_cursor(answer_row, answer_column);
    print_text(std::string(typed.size(), ' '), stay);
    set_cursor(prompt_row, prompt_column);
  }
}

std::string machine::read_line(std::string_view prompt, std::size_t longest) {
  const std::string typed =
      ask(prompt, longest, [](const std::string& t) { return !accept_line(t).redo; });
  return accept_line(typed).text;
}

std::string machine::read_line() {
  // In graphics mode nothing is echoed: the text would land on the picture.
  const bool echo = vm_.mode != graphics_mode;
  return edit_line(line_capacity(vm_.cursor_column), echo);
}

float machine::read_number(std::string_view prompt, std::size_t longest) {
  const std::string typed =
      ask(prompt, longest, [](const std::string& t) { return !accept_number(t).redo; });
  return accept_number(typed).value;
}

float machine::read_number(std::string_view prompt, std::size_t longest, int redo_row,
                           int redo_column) {
  const std::string typed = ask(
      prompt, longest, [](const std::string& t) { return !accept_number(t).redo; },
      std::pair{redo_row, redo_column});
  return accept_number(typed).value;
}

std::optional<double> machine::read_real(std::string_view prompt, std::size_t longest) {
  const std::string typed =
      ask(prompt, longest, [](const std::string& t) { return !accept_real(t).redo; });
  if (typed.find_first_not_of(' ') == std::string::npos) return std::nullopt;
  return accept_real(typed).value;
}

}  // namespace platform
