// The program's run and its picture: the frames of steps and the keys between them, each step
// drawn as it is computed, the picture drawn again from the kept steps, and the pace.

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "lorenz/colours.h"
#include "lorenz/internal.h"
#include "lorenz/lorenz.h"
#include "shared/pages.h"
#include "shared/screens.h"

namespace lorenz {

using platform::graphics_mode;
using platform::stay;
using platform::text_mode;
using platform::keys::escape_key;

namespace {

// The turning view is seen from a little above to start with, and shows the latest time only.
constexpr double first_tilt = 15;
constexpr double turning_units = 20;  // the latest time it shows, so redraws stay quick

// The trail: the latest 12 units of time, in three bands of age.
constexpr double trail_units = 12;
constexpr int trail_bands = 3;

// Enough steps for a full picture after a change of view: over 160 units of time at the classic
// step.
constexpr std::size_t kept_steps = 32768;

}  // namespace

// ------------------------------------------------------------------------------ program

int entry(platform::machine& m) { return lorenz(m).run(); }

lorenz::lorenz(platform::machine& m) : m_(m), history_(kept_steps) {
  using platform::numbers_kind;
  m_.numbers_columns({{"t", numbers_kind::real},
                      {"x of run 1", numbers_kind::real},
                      {"y of run 1", numbers_kind::real},
                      {"z of run 1", numbers_kind::real},
                      {"x of run 2", numbers_kind::real},
                      {"y of run 2", numbers_kind::real},
                      {"z of run 2", numbers_kind::real},
                      {"distance", numbers_kind::real}});
  restart();
}

int lorenz::run() {
  for (;;) {
    const std::string key = show_title_screen();
    if (key == "Q" || key == escape_key) break;
    if (key == "E") {
      show_explanation();
      continue;
    }
    run_picture();
    break;
  }
  m_.set_screen_mode(text_mode);
  shared::show_credits(m_, shared::credit_lines::with_last_line);
  m_.run_program("menu.exe");
}

pace pace_of(int speed) {
  // Each speed twice the one below: from 25 steps a second (1/8 of a unit of time) to 6400.
  constexpr pace paces[] = {{1, 40},  {1, 20},  {2, 20},  {4, 20},  {8, 20},
                            {16, 20}, {32, 20}, {64, 20}, {128, 20}};
  return paces[std::clamp(speed, slowest, fastest) - 1];
}

// ------------------------------------------------------------------------------ the picture

void lorenz::restart() {
  run_1_ = numbers_.start;
  run_2_ = numbers_.second_start();
  history_.clear(run_1_, run_2_);
  note_step(0);
  log_distances_.assign(1, std::log10(distance(run_1_, run_2_)));
  owed_steps_ = 0;
  angle_ = 0;
  tilt_ = first_tilt;
  turning_ = true;
}

void lorenz::run_picture() {
  setup_picture_screen();
  for (;;) {
    // The keys typed since the last frame, all of them, before the frame is drawn. Reading once a
    // frame, not once a step, keeps the pace: an empty look at the keyboard is not free.
    for (std::string key = m_.poll_key(); !key.empty(); key = m_.poll_key())
      if (!handle_key(key)) return;
    if (paused_) continue;  // polling with nothing drawn: the platform lets the machine rest
    const pace p = pace_of(speed_);
    owed_steps_ += p.steps_per_frame * step_size / numbers_.step;
    const auto steps = static_cast<std::int64_t>(owed_steps_);
    owed_steps_ -= static_cast<double>(steps);
    hide_markers();
    for (std::int64_t i = 0; i < steps; ++i) take_step();
    turn(p.frame_ms);
    if (trail_ ||
        (view_ == view::distance && fit_growth(log_distances_, numbers_.step) != shown_fit_)) {
      redraw_picture();  // the trail fades; a new line replaces the one drawn before
    } else {
      if (view_ == view::distance) show_growth();
      show_markers();
    }
    show_status();
    m_.delay_ms(p.frame_ms);
  }
}

bool lorenz::handle_key(const std::string& typed) {
  if (typed.size() == 2 && typed[0] == '\0') {
    if (!turn_by_hand(static_cast<std::uint8_t>(typed[1]))) return true;
    show_status();
    return true;
  }
  const std::string key = platform::upper(typed);
  if (key == "Q" || key == escape_key) return false;
  if (key == "V") {
    view_ = next_view(view_);
    redraw_picture();
  } else if (key == "P") {
    paused_ = !paused_;
    draw_pause_label();
  } else if (key == "F") {
    speed_ = std::min(speed_ + 1, fastest);
  } else if (key == "S") {
    speed_ = std::max(speed_ - 1, slowest);
  } else if (key == "R") {
    run_2_on_ = !run_2_on_;
    redraw_picture();
  } else if (key == "T") {
    trail_ = !trail_;
    redraw_picture();
  } else if (key == "A") {
    turning_ = true;
  } else if (key == "C") {
    restart();
    paused_ = false;
    draw_pause_label();
    redraw_picture();
  } else if (key == "E") {
    show_explanation();
    setup_picture_screen();
  } else if (key == "N") {
    show_numbers_page();
    setup_picture_screen();
  } else {
    return true;  // not a key of the picture
  }
  show_status();
  return true;
}

void lorenz::setup_picture_screen() {
  // The screen as it was before a page covered it: no new drawing.
  const platform::machine::unpaced repaint(m_);
  m_.set_screen_mode(graphics_mode);
  m_.set_cursor(std::nullopt, std::nullopt, 0);
  draw_options_bar();
  m_.set_view(picture_left, picture_top, picture_right, picture_bottom, std::nullopt,
              border_colour);
  redraw_picture();
  show_status();
}

void lorenz::draw_options_bar() {
  const struct {
    int column;
    const char* label;
  } options[] = {{1, "View"},     {16, "Faster"}, {24, "Slower"},  {32, "Run 2"}, {39, "Trail"},
                 {46, "Numbers"}, {55, "Clear"},  {62, "Explain"}, {71, "Quit"}};
  for (const auto& o : options)
    shared::print_hot_label(m_, 1, o.column, o.label, 0, colour::black, stay);
  draw_pause_label();
}

void lorenz::draw_pause_label() {
  // The trailing spaces cover the end of "Proceed".
  shared::print_hot_label(m_, 1, 7, paused_ ? "Proceed" : "Pause  ", 0, colour::black, stay);
}

void lorenz::take_step() {
  run_1_ = runge_kutta_step(run_1_, numbers_.step, numbers_.system);
  run_2_ = runge_kutta_step(run_2_, numbers_.step, numbers_.system);
  history_.add(run_1_, run_2_);
  const std::int64_t n = history_.last_step();
  note_step(n);
  if (static_cast<double>(n) * numbers_.step <= distance_units)
    log_distances_.push_back(std::log10(distance(run_1_, run_2_)));
  if (view_ == view::x_t || view_ == view::distance) {
    if (n > 1 && (n - 1) % window_steps() == 0) {
      // The time axis is full: the next stretch of time starts on a clear picture.
      const platform::machine::unpaced repaint(m_);
      projection_ = projection_for(n - 1);
      m_.clear_view();
      draw_axes();
    }
  }
  // The new step is the one drawing the pace is for; in the trail the frame then draws it again
  // with the rest.
  draw_segment(n);
}

void lorenz::note_step(std::int64_t n) {
  m_.numbers_row({static_cast<double>(n) * numbers_.step, run_1_.x, run_1_.y, run_1_.z, run_2_.x,
                  run_2_.y, run_2_.z, distance(run_1_, run_2_)});
}

void lorenz::redraw_picture() {
  // Only what was drawn before, in its new place or colour: not paced.
  const platform::machine::unpaced repaint(m_);
  const std::int64_t last = history_.last_step();
  std::int64_t first = history_.first_kept();
  if (view_ == view::x_t || view_ == view::distance) {
    // The stretch of time that the latest step lies in.
    const std::int64_t steps = window_steps();
    const std::int64_t window = last == 0 ? 0 : (last - 1) / steps;
    projection_ = projection_for(window * steps);
    first = std::max(first, window * steps);
  } else {
    projection_ = projection_for(0);
    drawn_angle_ = angle_;
    if (view_ == view::turning)
      first = std::max(first, last - steps_for(turning_units, numbers_.step));
  }
  const std::int64_t trail = steps_for(trail_units, numbers_.step);
  if (trail_) first = std::max(first, last - trail);
  m_.clear_view();
  for (marker& mark : markers_) mark.shown = false;  // cleared with the picture
  draw_axes();
  for (std::int64_t n = first + 1; n <= last; ++n)
    draw_segment(n, trail_ ? static_cast<int>((last - n) * trail_bands / (trail + 1)) : 0);
  if (view_ == view::distance) show_growth();
  if (view_ == view::turning) show_turning_hint();
  show_markers();
}

state lorenz::shown_point(std::int64_t step, bool second) const {
  if (view_ == view::distance)
    return {log_distance(distance(history_.run_1(step), history_.run_2(step))), 0, 0};
  return second ? history_.run_2(step) : history_.run_1(step);
}

void lorenz::draw_segment(std::int64_t step, int age_band) {
  const auto line = [this](const pixel& from, const pixel& to, int colour) {
    m_.draw_line(from.x, from.y, to.x, to.y, colour);
  };
  const pixel from_1 = projection_.of(shown_point(step - 1, false), step - 1);
  const pixel to_1 = projection_.of(shown_point(step, false), step);
  if (view_ == view::distance) {
    line(from_1, to_1, distance_colours[age_band]);
    return;
  }
  if (run_2_on_) {
    const pixel from_2 = projection_.of(shown_point(step - 1, true), step - 1);
    const pixel to_2 = projection_.of(shown_point(step, true), step);
    if (from_1 == from_2 && to_1 == to_2) {
      line(from_1, to_1, both_colours[age_band]);
      return;
    }
    line(from_1, to_1, run_1_colours[age_band]);
    line(from_2, to_2, run_2_colours[age_band]);
    return;
  }
  line(from_1, to_1, run_1_colours[age_band]);
}

}  // namespace lorenz
