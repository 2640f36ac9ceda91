#include "shared/pages.h"

#include <algorithm>

#include "shared/screens.h"

namespace shared {

using platform::colour::blue;
using platform::colour::light_blue;
using platform::colour::light_grey;
using platform::colour::white;

void print_at(platform::machine& m, int row, int column, std::string_view text,
              platform::line_end how) {
  m.set_cursor(row, column);
  m.print_text(text, how);
}

void print_lines(platform::machine& m, std::span<const text_line> lines,
                 std::optional<int> background) {
  for (const text_line& l : lines) {
    m.set_colours(l.colour, background);
    print_at(m, l.row, l.column, l.text, l.how);
  }
}

void show_framed_page(platform::machine& m, std::span<const text_line> lines) {
  m.set_colours(light_grey, blue);
  m.clear_screen();
  // The frame takes the colours set above and comes before the lines, so a line that crosses it
  // overwrites it.
  draw_frame(m, 1, 1, 25, 80);
  print_lines(m, lines, blue);
}

void show_page_number(platform::machine& m, int page, int pages, int background) {
  m.set_colours(light_blue, background);
  m.set_cursor(24, 3);
  m.print_text("(", platform::stay);
  m.print_text(std::to_string(page), platform::stay);
  m.print_text(" of ", platform::stay);
  m.print_text(std::to_string(pages), platform::stay);
  m.print_text(")", platform::stay);
  // page_footer prints its cue right after this without setting colours, so the cue is light grey
  // because of this line.
  m.set_colours(light_grey, background);
}

void page_footer(platform::machine& m, int page, int pages, int cue_column) {
  show_page_number(m, page, pages, blue);
  show_cue(m, 25, cue_column);
  wait_for_keys(m,
                {platform::keys::space_key, platform::keys::enter_key, platform::keys::escape_key});
}

void show_pages(platform::machine& m, std::initializer_list<std::span<const text_line>> pages,
                int cue_column) {
  const int count = static_cast<int>(pages.size());
  int page = 0;
  for (const std::span<const text_line> lines : pages) {
    show_framed_page(m, lines);
    page_footer(m, ++page, count, cue_column);
  }
}

void show_cue(platform::machine& m, int row, int column, std::string_view cue) {
  print_at(m, row, column, cue, platform::stay);
}

void erase_cue(platform::machine& m, int row, int column, std::string_view cue) {
  // The cue must have the length of the one shown, or part of it stays on the screen.
  print_at(m, row, column, std::string(cue.size(), ' '), platform::stay);
}

void print_hot_label(platform::machine& m, int row, int column, std::string_view text, int hot,
                     int background, platform::line_end how) {
  // A place outside the label is pulled to its ends: for "Quit", -3 becomes 0 and 9 becomes 4,
  // which leaves the whole label grey.
  const auto at = std::min(static_cast<std::size_t>(std::max(hot, 0)), text.size());
  m.set_cursor(row, column);
  if (at > 0) {
    m.set_colours(light_grey, background);
    m.print_text(text.substr(0, at), platform::stay);
  }
  m.set_colours(white, background);
  m.print_text(text.substr(at, 1), platform::stay);
  m.set_colours(light_grey, background);
  // substr throws when its start lies past the end, hence the min. The piece is printed even when
  // empty, because it carries the line end.
  m.print_text(text.substr(std::min(at + 1, text.size())), how);
}

std::string wait_for_keys(platform::machine& m, std::initializer_list<std::string_view> keys) {
  for (;;) {
    // The key is raised to upper case but `keys` is not, so a "q" in `keys` would never match.
    const std::string key = platform::upper(m.poll_key());
    if (!key.empty() && std::find(keys.begin(), keys.end(), key) != keys.end()) return key;
  }
}

}  // namespace shared
