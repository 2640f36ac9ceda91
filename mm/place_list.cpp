// The list of places (P): the built-in ones and the kept ones, chosen and opened.

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "mm/mm.h"
#include "shared/pages.h"
#include "shared/screens.h"

namespace mm {

using platform::stay;
using platform::text_mode;
using platform::keys::enter_key;
using platform::keys::escape_key;
namespace colour = platform::colour;
namespace keys = platform::keys;

namespace {

// A number in `columns` columns, right-aligned, with as many of `digits` significant digits as fit
// (the exponent of 3.0517578125E-05 takes room of its own).
std::string fitted(double value, int columns, int digits) {
  std::array<char, 64> text{};
  for (int d = digits;; --d) {
    std::snprintf(text.data(), text.size(), "%*.*g", columns, d, value);
    if (static_cast<int>(std::strlen(text.data())) <= columns || d == 1) return text.data();
  }
}

// One line of the places list: its number in `number_columns`, name and numbers, 77 columns; the
// name gives up what a long number takes, so x, y, width and the maximum keep their columns.
std::string list_entry(const place& p, int number, int number_columns) {
  std::string name = p.name.empty() ? "Kept place" : p.name;
  name.resize(static_cast<std::size_t>(32 - number_columns), ' ');
  const std::string number_text = std::to_string(number);
  const std::string iterations = p.iterations > 0 ? std::to_string(p.iterations) : "auto";
  std::string line(static_cast<std::size_t>(number_columns) - number_text.size(), ' ');
  line.append(number_text).append("  ").append(name);
  line.append(" ").append(fitted(p.where.centre_x, 13, 10));
  line.append(" ").append(fitted(p.where.centre_y, 13, 10));
  line.append(" ").append(fitted(p.where.width, 8, 2)).append(" ");
  line.append(5 - std::min<std::size_t>(iterations.size(), 5), ' ').append(iterations);
  return line;
}

// The note on the lines of the file that are no places, in `columns` at most: as many of their
// numbers as fit, then how many more, so the note always ends on a whole word.
std::string bad_lines_note(const std::vector<int>& bad_lines, std::size_t columns) {
  if (bad_lines.size() == 1)
    return "places.txt: line " + std::to_string(bad_lines.front()) + " is no place, skipped.";
  for (std::size_t shown = bad_lines.size();; --shown) {
    std::string note = "places.txt: lines ";
    for (std::size_t i = 0; i < shown; ++i)
      note.append(i == 0 ? "" : ", ").append(std::to_string(bad_lines[i]));
    if (shown < bad_lines.size())
      note += " and " + std::to_string(bad_lines.size() - shown) + " more";
    note += " are no places, skipped.";
    if (note.size() <= columns || shown == 1) return note;
  }
}

constexpr int list_top = 5, list_rows = 16;

}  // namespace

void mm::list_places() {
  std::vector<int> bad_lines;
  std::string problem;
  std::vector<place> places(built_in_places().begin(), built_in_places().end());
  const std::size_t built_in = places.size();
  for (place& p : saved_places(bad_lines, problem)) places.push_back(std::move(p));

  m_.set_screen_mode(text_mode);
  m_.set_cursor(std::nullopt, std::nullopt, 0);
  m_.set_colours(colour::light_grey, colour::blue);
  m_.clear_screen();
  m_.set_colours(colour::light_cyan);
  shared::print_at(m_, 2, 35, "Places", stay);
  // The numbers take as many columns as the last one needs, two at least.
  const int count = static_cast<int>(places.size());
  const int number_columns = std::max(2, static_cast<int>(std::to_string(count).size()));
  m_.set_colours(colour::light_grey);
  shared::print_at(m_, 4, 4 + number_columns, "Place", stay);
  shared::print_at(m_, 4, 49, "x             y    width  iter", stay);
  if (!bad_lines.empty()) {
    m_.set_colours(colour::yellow);
    shared::print_at(m_, 22, 3, bad_lines_note(bad_lines, 76), stay);
  }
  if (!problem.empty()) {
    m_.set_colours(colour::yellow);
    shared::print_at(m_, 23, 3, problem.substr(0, 76), stay);
  }
  m_.set_colours(colour::light_grey);
  shared::print_at(m_, 24, 3, "Up, Down: choose     Enter: go there     Esc: back to the map",
                   stay);

  int chosen = 0, first = 0;
  for (;;) {
    first = std::clamp(first, std::max(0, chosen - list_rows + 1), chosen);
    for (int r = 0; r < list_rows; ++r) {
      const int i = first + r;
      m_.set_colours(i == chosen                      ? colour::black
                     : i < static_cast<int>(built_in) ? colour::white
                                                      : colour::light_green,
                     i == chosen ? colour::light_grey : colour::blue);
      const std::string line =
          i < count ? list_entry(places[static_cast<std::size_t>(i)], i + 1, number_columns)
                    : std::string(77, ' ');
      shared::print_at(m_, list_top + r, 2, line, stay);
    }
    const std::string key = platform::upper(shared::wait_for_keys(
        m_, {keys::extended(keys::up), keys::extended(keys::down), keys::extended(keys::page_up),
             keys::extended(keys::page_down), enter_key, escape_key}));
    if (key == escape_key) {
      show_map_again();
      return;
    }
    if (key == enter_key) break;
    const int step = key == keys::extended(keys::up)        ? -1
                     : key == keys::extended(keys::down)    ? 1
                     : key == keys::extended(keys::page_up) ? -list_rows
                                                            : list_rows;
    chosen = std::clamp(chosen + step, 0, count - 1);
  }
  show_map_again();
  go_to(places[static_cast<std::size_t>(chosen)]);
}

}  // namespace mm
