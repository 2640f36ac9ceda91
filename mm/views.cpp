// The views: zooming in, back, home and the history of the views before; the maximum of
// iterations, typed or following the depth, and the console on the bottom rows that asks.

#include <string>

#include "mm/internal.h"
#include "mm/mm.h"
#include "platform/convert.h"

namespace mm {

using platform::end_line;
using platform::screen_height;
using platform::screen_width;
using platform::stay;
namespace colour = platform::colour;

namespace {
// The views kept for Backspace; the oldest go first. Far more than the zooms to the limit.
constexpr std::size_t history_limit = 100;
}  // namespace

void mm::zoom_in() {
  const view next = zoomed(view_, box_);
  if (next.width < smallest_width) {
    bell();
    show_message("Zoom refused: below a width of", static_cast<float>(smallest_width),
                 "double precision runs out.");
    return;
  }
  show_box(false);
  leave_view(next);
  place_box(screen_width / 2.0, screen_height / 2.0);
  show_box(true);
  new_picture();
}

void mm::go_back() {
  if (history_.empty()) {
    bell();
    return;
  }
  show_box(false);
  const view from = view_;
  view_ = history_.back();
  history_.pop_back();
  // The box comes up round the view just left, so the student sees where it was.
  place_box_on(from);
  show_box(true);
  new_picture();
}

void mm::go_home() {
  if (view_ == whole_set) return;
  show_box(false);
  const view from = view_;
  leave_view(whole_set);
  place_box_on(from);
  show_box(true);
  new_picture();
}

void mm::leave_view(const view& next) {
  history_.push_back(view_);
  if (history_.size() > history_limit) history_.erase(history_.begin());
  view_ = next;
}

void mm::follow_the_depth() {
  if (auto_iterations_) return;
  auto_iterations_ = true;
  if (iterations() != max_iterations_)
    new_picture();
  else
    show_status();
}

void mm::open_console() {
  // Rows 24 and 25 make a console of two rows: an answer's line end and "Redo from start"
  // scroll only these, never the picture above.
  m_.set_text_window(platform::text_rows - 1, platform::text_rows);
  m_.set_colours(colour::white);
  for (int r = platform::text_rows - 1; r <= platform::text_rows; ++r) {
    m_.set_cursor(r, 1);
    m_.print_text(std::string(platform::text_columns, ' '), stay);
  }
  m_.set_cursor(platform::text_rows - 1, 1);
}

void mm::close_console() {
  m_.set_text_window(1, platform::text_rows - 1);
  m_.set_cursor(std::nullopt, std::nullopt, 0);
  repaint_rows(prompt_top, screen_height - 1);
  restore_bottom();
}

void mm::ask_iterations() {
  open_console();
  m_.print_text("Maximum iterations now:", stay);
  m_.print_number(iterations(), stay);
  if (auto_iterations_) m_.print_text("(auto, following the depth)", stay);
  m_.set_cursor(platform::text_rows, 1, 1);
  bool changed = false;
  for (;;) {
    const float answer = m_.read_number("New maximum, 16 to 32000 (Enter keeps it)");
    if (answer == 0) break;
    const auto n = platform::round_half_away(answer, fewest_iterations - 1, most_iterations + 1);
    if (n < fewest_iterations || n > most_iterations) {
      bell();
      m_.print_text("Out of range: the maximum is a whole number from 16 to 32000.", end_line);
      continue;
    }
    changed = n != iterations();
    max_iterations_ = static_cast<int>(n);
    auto_iterations_ = false;
    break;
  }
  close_console();
  if (changed) new_picture();
}

}  // namespace mm
