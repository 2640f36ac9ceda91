// The program's run and the map: the picture computed row by row on every core while each key
// is answered, kept, and drawn again from what was kept.

#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include "mm/internal.h"
#include "mm/mm.h"
#include "shared/pages.h"
#include "shared/screens.h"

namespace mm {

using platform::graphics_mode;
using platform::screen_height;
using platform::screen_width;
using platform::text_mode;
using platform::keys::enter_key;
namespace colour = platform::colour;

namespace {
// The longest wait for a row before the keyboard is looked at again.
constexpr std::chrono::milliseconds row_wait_spell{5};
// What the credits say the map reads and saves, in place of "nothing is read or saved".
constexpr std::string_view what_is_kept[] = {
    "Every picture is computed as you",
    "watch. Only places are kept: K",
    "adds one to places.txt in your",
    "data folder, P reads them.",
};
}  // namespace

int entry(platform::machine& m) { return mm(m).run(); }

// ------------------------------------------------------------------------------ main flow

mm::mm(platform::machine& m) : m_(m) {
  using platform::numbers_kind;
  m_.numbers_columns({{"centre x", numbers_kind::real},
                      {"centre y", numbers_kind::real},
                      {"width", numbers_kind::real},
                      {"iterations", numbers_kind::whole},
                      {"pixel x", numbers_kind::whole},
                      {"pixel y", numbers_kind::whole},
                      {"point x", numbers_kind::real},
                      {"point y", numbers_kind::real},
                      {"count", numbers_kind::whole},
                      {"orbit step", numbers_kind::whole}});
}

mm::~mm() = default;

int mm::run() {
  // Started at a place: straight to the map there.
  if (!m_.command_line().empty()) {
    if (const auto start = parse_place(m_.command_line())) {
      if (start->iterations > 0) {
        max_iterations_ = start->iterations;
        auto_iterations_ = false;
      }
      view_ = start->where;
      explore("");
    } else {
      explore("Not a place: mm X Y WIDTH [ITERATIONS]. The whole set instead.");
    }
    m_.set_screen_mode(text_mode);
    shared::show_credits(m_, shared::credit_lines::with_last_line, what_is_kept);
    m_.run_program("menu.exe");
  }
  for (;;) {
    const std::string key = show_title();
    if (key == "E") {
      show_explanation();
      continue;
    }
    if (key == enter_key) explore("");
    break;
  }
  m_.set_screen_mode(text_mode);
  shared::show_credits(m_, shared::credit_lines::with_last_line, what_is_kept);
  m_.run_program("menu.exe");
}

// ------------------------------------------------------------------------------ the map

void mm::explore(const std::string& note) {
  m_.set_screen_mode(graphics_mode);
  m_.set_cursor(std::nullopt, std::nullopt, 0);
  m_.use_mouse();
  if (!pool_) pool_ = std::make_unique<platform::row_pool>();
  picture_.assign(static_cast<std::size_t>(screen_width) * screen_height, colour::black);
  counts_.assign(picture_.size(), escape{0, 0});
  place_box(screen_width / 2.0, screen_height / 2.0);
  show_box(true);
  new_picture();
  if (!note.empty()) {
    bell();
    show_message(note);
  }
  for (;;) {
    // One row, then the keyboard: every key is answered before the next row.
    const bool drawing = next_row_ < screen_height;
    if (drawing) {
      if (row_ready(next_row_)) draw_row(next_row_++);
    } else if (turning_) {
      // The picture is done and the colours turn: a step's wait, which a key or a click cuts
      // short.
      m_.sleep_seconds(1.0 / turn_steps_per_second);
    }
    const platform::machine::input in = m_.poll_input();
    if (in.mouse) {
      if (!julia_) {
        clear_orbit_and_message();
        handle_mouse(*in.mouse);
      }
      continue;
    }
    // Shift+Z flies out where z flies in; every other key is the same in either case.
    if (in.key == "Z" && !julia_) {
      clear_orbit_and_message();
      fly_out();
      continue;
    }
    const std::string key = platform::upper(in.key);
    if (key.empty()) {
      if (!drawing && turning_) turn_colours();
      continue;
    }
    if (!(julia_ ? handle_julia_key(key) : handle_key(key))) {
      // The rows of a picture left unfinished stop now, not after the credits.
      pool_->cancel();
      return;
    }
  }
}

void mm::explain() {
  show_explanation();
  show_map_again();
}

void mm::new_picture() {
  start_rows(0);
  show_status();
}

subject mm::current_subject() const {
  return julia_ ? subject{julia_view, iterations(), true, julia_c_}
                : subject{view_, iterations(), false, {0, 0}};
}

int mm::iterations() const {
  return auto_iterations_ ? auto_iterations(view_.width) : max_iterations_;
}

void mm::start_rows(int from) {
  next_row_ = from;
  // The pool's threads write only their own rows of the counts; the rows above `from` are kept.
  pool_->start(screen_height, [s = current_subject(), counts = counts_.data(), from](
                                  int y, const std::atomic<bool>& cancelled) {
    if (y < from) return;
    compute_row(s, y, std::span<escape, 640>(counts + at(0, y), 640), &cancelled);
  });
}

bool mm::row_ready(int y) {
  // A key or a click that waits is answered before the row; a row deep in a view can take long,
  // so it is waited for in short spells with a look at the keyboard between them.
  while (!m_.input_waiting())
    if (pool_->wait_for(y, row_wait_spell)) return true;
  return false;
}

void mm::draw_row(int y) {
  pool_->wait_for(y);
  if (!julia_) note_row(y);
  for (int x = 0; x < screen_width; ++x)
    picture_[at(x, y)] = static_cast<std::uint8_t>(pixel_colour(counts_[at(x, y)], colouring_));
  if (!covered(y))
    for (int x = 0; x < screen_width; ++x) m_.plot(x, y, picture_[at(x, y)]);
  draw_box_row(y, true);
  if (orbit_shown_) draw_orbit_over_row(y);
}

void mm::note_row(int y) {
  const int n = iterations();
  for (int x = 0; x < screen_width; ++x) {
    const point p = pixel_point(view_, x, y);
    m_.numbers_row({view_.centre_x, view_.centre_y, view_.width, static_cast<double>(n),
                    static_cast<double>(x), static_cast<double>(y), p.x, p.y,
                    static_cast<double>(counts_[at(x, y)].count), NAN});
  }
}

void mm::repaint_rows(int y1, int y2) {
  // The kept picture again (new colours, or what a message or an orbit covered): not paced.
  const platform::machine::unpaced repaint(m_);
  for (int y = y1; y <= y2; ++y) {
    if (covered(y)) continue;
    for (int x = 0; x < screen_width; ++x) m_.plot(x, y, picture_[at(x, y)]);
    draw_box_row(y, true);
  }
}

void mm::show_map_again() {
  m_.set_screen_mode(graphics_mode);
  m_.set_cursor(std::nullopt, std::nullopt, 0);
  // The picture as far as it was drawn; an unfinished one goes on from its next row.
  repaint_rows(0, screen_height - 1);
  restore_bottom();
}

bool mm::covered(int y) const { return y >= bottom_line_top && (status_on_ || message_shown_); }

int mm::lowest_box_row() const { return status_on_ ? bottom_line_top - 1 : screen_height - 1; }

}  // namespace mm
