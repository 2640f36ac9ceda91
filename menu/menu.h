#pragma once
// The suite's menu: lists every part of the suite and starts the one the user picks.

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>

#include "chaoslab/menu_entries.h"
#include "platform/machine.h"

namespace menu {

// One line of the menu: where it stands, what it says, which of its letters is its key, and the
// program it starts.
struct item {
  int row;
  int column;
  const char* text;
  int hot;  // index of the key letter in text
  const char* program;
};

// The entries as programs.list names them (its key and title columns), in the list's order.
struct listed_entry {
  const char* program;
  const char* text;
  int hot;
};
#define CHAOSLAB_MENU_ENTRY(program, text, hot) listed_entry{program, text, hot},
inline constexpr listed_entry listed[] = {CHAOSLAB_MENU_ENTRIES(CHAOSLAB_MENU_ENTRY)};
#undef CHAOSLAB_MENU_ENTRY

// The entries fill the left column from the top, then the right one: rows two apart while five
// or fewer stand in a column, otherwise one apart, so that every entry stands between the title
// panel and Quit (up to eleven a column).
inline constexpr int first_row = 9;
inline constexpr int columns[] = {12, 44};
inline constexpr int most_rows = 11;

constexpr item place(std::size_t index, std::size_t count, const listed_entry& e) {
  const int n = static_cast<int>(index);
  const int per_column = static_cast<int>((count + std::size(columns) - 1) / std::size(columns));
  const int step = per_column <= 5 ? 2 : 1;
  return {first_row + n % per_column * step, columns[n / per_column], e.text, e.hot, e.program};
}

inline constexpr std::size_t entry_count = std::size(listed);
static_assert(entry_count <= most_rows * std::size(columns),
              "programs.list offers more entries than the menu has room for");

// A title ends a space before the next column (or the panel's last columns).
constexpr bool every_title_fits() {
  return std::all_of(std::begin(listed), std::end(listed),
                     [](const listed_entry& e) { return std::string_view(e.text).size() <= 31; });
}
static_assert(every_title_fits(), "a menu title of programs.list is longer than 31 characters");

constexpr std::array<item, entry_count> lay_out() {
  std::array<item, entry_count> out{};
  for (std::size_t i = 0; i < entry_count; ++i) out[i] = place(i, entry_count, listed[i]);
  return out;
}

inline constexpr std::array<item, entry_count> items = lay_out();

inline constexpr int quit_row = 20;
inline constexpr int note_row = 22;

class menu {
 public:
  explicit menu(platform::machine& m);
  // Shows the menu until the user picks a program (which replaces the menu) or leaves the suite.
  int run();

 private:
  void show_menu();
  void menu_entry(int row, int column, const std::string& text, int hot);
  void show_note(const std::string& text);
  [[noreturn]] void start(const item& e, int location);

  platform::machine& m_;
};

// The entry point of the menu build.
int entry(platform::machine& m);

}  // namespace menu
