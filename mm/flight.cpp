// Flights from one view to another (Z and Shift+Z), their length ([ and ]), and the tour of the
// places (W): every frame the exact picture of its view, at 25 frames a second of the clock.

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>

#include "mm/internal.h"
#include "mm/mm.h"

namespace mm {

using platform::screen_height;
using platform::screen_width;

namespace {
// The longest wait for the frame's rows before the keyboard is looked at again.
constexpr std::chrono::milliseconds frame_wait_spell{5};
constexpr double seconds_a_day = 24 * 60 * 60;
}  // namespace

view flight_view(const view& from, const view& to, int frame, int frames) {
  if (frame >= frames) return to;
  if (frame <= 0) return from;
  const double t = static_cast<double>(frame) / frames;
  const double ratio = to.width / from.width;
  // The width changes by the same factor every frame.
  const double width = from.width * std::pow(ratio, t);
  // The centre moves as far as the width has gone, so the point that both views show at the
  // same place of the glass stays there the whole flight; between equal widths it glides.
  const double along =
      std::abs(std::log(ratio)) < 1e-9 ? t : (from.width - width) / (from.width - to.width);
  return {from.centre_x + (to.centre_x - from.centre_x) * along,
          from.centre_y + (to.centre_y - from.centre_y) * along, width};
}

int flight_frames(double seconds) {
  return static_cast<int>(std::lround(seconds * flight_frames_per_second));
}

double mm::clock_seconds() {
  // The clock runs round at midnight; a flight goes on across it.
  const double now = m_.timer_seconds();
  if (now < clock_last_) clock_turns_ += seconds_a_day;
  clock_last_ = now;
  return now + clock_turns_;
}

void mm::shorter_flights() { set_flight_seconds(flight_seconds_ / 2); }
void mm::longer_flights() { set_flight_seconds(flight_seconds_ * 2); }

void mm::set_flight_seconds(int seconds) {
  if (seconds < shortest_flight || seconds > longest_flight) {
    bell();
  } else {
    flight_seconds_ = seconds;
  }
  show_message("A flight lasts " + std::to_string(flight_seconds_) +
               " s: [ halves it, ] doubles it (1 to 80 s).");
}

void mm::fly_in() {
  const view to = zoomed(view_, box_);
  if (to.width < smallest_width) {
    zoom_in();  // refused there, with its message
    return;
  }
  const view from = history_.empty() ? whole_set : history_.back();
  // Into the history as a zoom goes; the view itself changes frame by frame.
  const view here = view_;
  leave_view(to);
  view_ = here;
  fly(from, to, "");
}

void mm::fly_out() {
  const view from = view_;
  view to = whole_set;
  if (history_.empty()) {
    if (view_ == whole_set) {
      bell();
      return;
    }
    leave_view(whole_set);
    view_ = from;
  } else {
    to = history_.back();
    history_.pop_back();
  }
  fly(from, to, "");
}

bool mm::fly(const view& from, const view& to, const std::string& caption) {
  show_box(false);
  const int frames = flight_frames(flight_seconds_);
  frame_counts_.resize(counts_.size());
  const double start = clock_seconds();
  double paused = 0;  // seconds spent paused, which the flight's clock leaves out
  bool slow = false;
  bool stopped = false;
  bool shown = false;
  for (int frame = 0; frame <= frames; ++frame) {
    pause_asked_ = false;
    const view v = flight_view(from, to, frame, frames);
    // Space pauses once the frame is whole; any other key stops on the frame before.
    const bool whole = show_frame(v, caption, slow, [this] {
      if (pause_asked_) return false;
      if (m_.poll_input().key != " ") return true;
      pause_asked_ = true;
      return false;
    });
    if (!whole) {
      stopped = true;
      break;
    }
    shown = true;
    if (frame == frames) break;
    // The next frame is due a 25th of a second later; a late one comes at once, never skipped.
    const double due = (frame + 1.0) / flight_frames_per_second;
    const double elapsed = clock_seconds() - start - paused;
    if (!slow && elapsed - due > 1) {
      slow = true;
      show_message(caption.empty() ? "Frames come late: flying slower than real time."
                                   : caption + " Flying slower than real time.");
    }
    if (!pause_asked_) {
      if (elapsed < due) m_.sleep_seconds(due - elapsed);
      if (!m_.input_waiting()) continue;
      if (m_.poll_input().key != " ") {
        stopped = true;
        break;
      }
    }
    // Space pauses on this frame; Space again goes on, any other key stops.
    const double paused_at = clock_seconds();
    const int key = m_.read_key();
    if (key == 0) m_.read_key();
    paused += clock_seconds() - paused_at;
    if (key != ' ') {
      stopped = true;
      break;
    }
  }
  // Stopped before its first frame, the map is as it was, an unfinished picture included: its
  // rows were cancelled with the frame's start, so they are computed again from where it was.
  if (shown) {
    next_row_ = screen_height;
  } else if (next_row_ < screen_height) {
    start_rows(next_row_);
  }
  place_box(screen_width / 2.0, screen_height / 2.0);
  show_box(true);
  if (!slow && caption.empty()) restore_bottom();
  return !stopped;
}

bool mm::show_frame(const view& v, const std::string& caption, bool slow,
                    const std::function<bool()>& stops) {
  const subject s{v, auto_iterations_ ? auto_iterations(v.width) : max_iterations_, false, {0, 0}};
  // The frame is computed beside the one on the screen, so a stop leaves a whole picture.
  pool_->start(screen_height,
               [s, counts = frame_counts_.data()](int y, const std::atomic<bool>& cancelled) {
                 compute_row(s, y, std::span<escape, 640>(counts + at(0, y), 640), &cancelled);
               });
  for (int y = 0; y < screen_height; ++y)
    while (!pool_->wait_for(y, frame_wait_spell))
      if (m_.input_waiting() && stops()) {
        pool_->cancel();
        return false;
      }
  std::swap(counts_, frame_counts_);
  view_ = v;
  const platform::machine::unpaced frame(m_);
  for (int y = 0; y < screen_height; ++y) {
    for (int x = 0; x < screen_width; ++x)
      picture_[at(x, y)] = static_cast<std::uint8_t>(pixel_colour(counts_[at(x, y)], colouring_));
    if (!covered(y))
      for (int x = 0; x < screen_width; ++x) m_.plot(x, y, picture_[at(x, y)]);
  }
  if (!caption.empty() && !slow) {
    show_message(caption);
  } else if (!slow) {
    message_shown_ = false;
    show_status();
  }
  return true;
}

void mm::tour() {
  std::vector<int> bad_lines;
  std::string problem;
  std::vector<place> places(built_in_places().begin(), built_in_places().end());
  for (place& p : saved_places(bad_lines, problem)) places.push_back(std::move(p));
  for (std::size_t i = 0; i < places.size(); ++i) {
    const place& p = places[i];
    const std::string name = "Tour, " + std::to_string(i + 1) + " of " +
                             std::to_string(places.size()) + ": " +
                             (p.name.empty() ? "Kept place" : p.name) + ".";
    const view from = view_;
    if (i == 0) {
      leave_view(p.where);
      view_ = from;
    }
    if (!fly(from, p.where, name)) return;
    // A rest on each place, which any key ends with the tour.
    m_.sleep_seconds(tour_rest_seconds);
    if (m_.input_waiting()) {
      m_.poll_input();
      return;
    }
  }
}

}  // namespace mm
