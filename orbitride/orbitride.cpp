#include "orbitride/orbitride.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "orbitride/outline.h"
#include "platform/convert.h"
#include "shared/pages.h"
#include "shared/screens.h"

namespace orbitride {

using platform::end_line;
using platform::graphics_mode;
using platform::stay;
using platform::text_mode;
using platform::keys::enter_key;
using platform::keys::escape_key;
using shared::print_at;
using shared::text_line;
namespace colour = platform::colour;

namespace {

// The running count: four digits, then a ten-character word.
constexpr std::string_view count_format = "#### \\        \\";
// The overflow form ("%10000 iterations") is two characters wider than the format.
constexpr int running_count_end = 77;

// The spinner's characters for spinner_index_ 1 to 4; index 0 (the first step of the run) has none.
constexpr std::string_view spinner_characters = "|/-\\";

// The idle count of a slow-down is paid in chunks of this many passes (a tenth of a second), so a
// very large amount cannot keep a waiting key from stopping the orbit.
constexpr std::int64_t slow_down_chunk = 100000;
constexpr double most_slow_down_passes = 1e15;

// An answer at the x and y prompts is no wider than the "0     " that replaces one worth 0;
// -.5111, the longest value to try, just fits.
constexpr std::size_t longest_answer = 6;
constexpr std::string_view zero_mark = "0     ";
// The slow-down answer on the title screen runs from column 39 to 53, a blank short of the values
// to try on its row.
constexpr std::size_t slow_down_answer_length = 15;

// Character 253 is the raised 2 of the screen's character set, 246 the division sign.
const text_line title_lines[] = {
    {10, 15, colour::light_grey, "Enter x and y values to see where the iteration"},
    {11, 35, colour::light_grey, "Z = Z\xFD + C"},
    {12, 9, colour::light_grey, "takes them.  Points inside the Mandelbrot set settle down to a"},
    {13, 9, colour::light_grey, "single value, while points outside the set fly off to infinity."},
    {15, 37, colour::light_grey, "Values to try:    .3     &   .3"},
    {16, 55, colour::light_grey, ".4     &   .4"},
    {17, 55, colour::light_grey, ".35    &   .35"},
    {18, 55, colour::light_grey, ".355   &   .355"},
    {19, 55, colour::light_grey, ".352   &   .352"},
    {20, 55, colour::light_grey, ".351   &   .351"},
    {21, 55, colour::light_grey, ".349   &   .349"},
    {22, 54, colour::light_grey, "-.5111  &  -.5111"},
    {16, 7, colour::light_grey, "<Esc> stops iterating"},
    {17, 7, colour::light_grey, " <L>  toggles red trace lines on/off"},
    {18, 7, colour::light_grey, " <I>  max iterations x 2"},
    {19, 7, colour::light_grey, " <D>  max iterations \xF6 2"},
    {20, 7, colour::light_grey, " <T>  Title screen"},
    {21, 7, colour::light_grey, " <S>  Slow down amount =", stay},
};

}  // namespace

// ------------------------------------------------------------------------------ the orbit

complex_point orbit_step(complex_point z, complex_point c) {
  const double zr = z.re, zi = z.im;
  return {single(zr * zr - zi * zi + c.re), single(2 * zr * zi + c.im)};
}

pixel_point pixel_of(complex_point z, float scale) {
  return {single(320.0 + static_cast<double>(scale) * z.re),
          single(175.0 - static_cast<double>(scale) * z.im)};
}

bool flies_off_screen(pixel_point p) { return p.x > 999 || p.y > 999; }

bool flies_off(complex_point z) { return std::fabs(z.re) > 2000 || std::fabs(z.im) > 2000; }

int reported_iterations(int completed_steps) { return std::max(completed_steps - 1, 0); }

orbit_outcome follow_orbit(complex_point c, int max_iterations, float scale) {
  complex_point z = c;
  for (int step = 0;;) {
    const complex_point next = orbit_step(z, c);
    if (flies_off_screen(pixel_of(next, scale))) return {reported_iterations(step), false};
    z = next;
    if (flies_off(z)) return {reported_iterations(step), false};
    step = step + 1;
    if (step > max_iterations) return {reported_iterations(step), true};
  }
}

// ------------------------------------------------------------------------------ main loop

int entry(platform::machine& m) { return orbitride(m).run_orbitride(); }

orbitride::orbitride(platform::machine& m) : m_(m) {}

int orbitride::run_orbitride() {
  using platform::numbers_kind;
  m_.numbers_columns({{"C real", numbers_kind::single},
                      {"C imaginary", numbers_kind::single},
                      {"n", numbers_kind::whole},
                      {"Z real", numbers_kind::single},
                      {"Z imaginary", numbers_kind::single},
                      {"hyp^2", numbers_kind::single}});
  m_.clear_screen();
  for (;;) {
    m_.set_screen_mode(text_mode);
    trace_lines_ = 1;
    max_iterations_ = 4000;
    scale_ = 200;
    list_row_ = 1;
    const std::string key = show_title();
    if (key == escape_key || key == "Q") {
      shared::leave_to_menu(m_, shared::credit_lines::with_last_line);
    }
    m_.set_screen_mode(graphics_mode);
    draw_orbit_screen();
    for (;;) {
      in_set_ = 1;
      shown_steps_ = 0;
      place_prompt();
      if (!read_point()) break;  // "T": back to the title screen
      // The last point's count and verdict.
      print_at(m_, 1, 20, std::string(18, ' '));
      print_at(m_, 2, 20, std::string(18, ' '));
      ride_orbit();
    }
  }
}

void orbitride::place_prompt() {
  m_.set_cursor(platform::to_cell(list_row_), 1);
  list_row_ = list_row_ + 3;
  if (list_row_ > 15) {
    list_row_ = 4;
    wait_for_key();
    m_.clear_screen();
    draw_orbit_screen();
    m_.set_cursor(1, 1);
  }
}

// ------------------------------------------------------------------------------ point input

std::string orbitride::ask(int row, std::string_view prompt) {
  print_at(m_, row, 1, std::string(11, ' '), stay);
  m_.set_cursor(row, 1);
  return platform::upper(m_.read_line(prompt, longest_answer));
}

bool orbitride::take_command(const std::string& answer) {
  if (answer == "I" || answer == "D") {
    change_max_iterations(answer);
    return true;
  }
  if (answer == "L") {
    toggle_trace_lines();
    return true;
  }
  return false;
}

void orbitride::mark_zero() {
  // Over the answer just typed: the row above the one read_line left the cursor on.
  print_at(m_, m_.cursor_row() - 1, 7, zero_mark);
}

bool orbitride::read_point() {
  int row = m_.cursor_row();
  m_.set_colours(colour::white);
  for (;;) {
    std::string answer;
    for (;;) {
      answer = ask(row, "x : ");
      if (take_command(answer)) continue;
      if (answer != "C") break;
      m_.clear_screen();
      draw_orbit_screen();
      row = 1;
      list_row_ = 4;
    }
    if (answer == "T") return false;
    c_re_ = platform::machine::text_value(answer);
    if (c_re_ == 0) mark_zero();

    row = m_.cursor_row();
    do {
      answer = ask(row, "y : ");
    } while (take_command(answer));
    if (answer == "C") {
      m_.clear_screen();
      draw_orbit_screen();
      row = 1;
      list_row_ = 4;
      continue;  // x again
    }
    if (answer == "T") return false;
    c_im_ = platform::machine::text_value(answer);
    if (c_im_ == 0) mark_zero();
    break;
  }
  show_running_count(0);
  return true;
}

// ------------------------------------------------------------------------------ the orbit ride

void orbitride::ride_orbit() {
  const complex_point c{c_re_, c_im_};
  complex_point z = c;  // the value after the first step from 0
  const pixel_point start = pixel_of(z, scale_);
  draw_start_cross(start);
  pixel_point current = start;
  step_ = 0;
  int n = 1;
  note_orbit_value(c, n, z);
  for (;;) {
    shown_steps_ = static_cast<std::int16_t>(shown_steps_ + 1);
    if (shown_steps_ % 50 == 0) show_running_count(shown_steps_);
    const pixel_point previous = current;
    const complex_point next = orbit_step(z, c);
    current = pixel_of(next, scale_);
    if (flies_off_screen(current)) {
      in_set_ = 0;
      break;
    }
    if (trace_lines_ > 0)
      m_.draw_line(previous.x, previous.y, current.x, current.y, colour::light_red);
    m_.plot(previous.x, previous.y, colour::white);  // the dot covers the start of its line
    z = next;
    note_orbit_value(c, ++n, z);
    if (flies_off(z)) {
      in_set_ = 0;
      break;
    }
    const std::string key = platform::upper(m_.poll_key());
    if (key == escape_key) break;
    if (key == "L") toggle_trace_lines();
    if (key == "I" || key == "D") change_max_iterations(key);
    advance_spinner();
    slow_down();
    step_ = static_cast<std::int16_t>(step_ + 1);
    if (step_ > max_iterations_) break;  // read afresh: I and D act on a running orbit
  }
  print_at(m_, 1, 18, " ", stay);
  m_.set_cursor(1, 20);
  m_.print_number(reported_iterations(step_), stay);
  m_.print_text("iterations", end_line);
  draw_start_cross(start);
  print_at(m_, 2, 22, in_set_ == 0 ? "Out of set" : "Inside Set");
}

void orbitride::note_orbit_value(complex_point c, int n, complex_point z) {
  const double re = z.re, im = z.im;
  m_.numbers_row({c.re, c.im, static_cast<double>(n), z.re, z.im, single(re * re + im * im)});
}

void orbitride::draw_start_cross(pixel_point p) {
  const double x = p.x, y = p.y;
  m_.draw_line(x - 5, y, x + 5, y, colour::yellow);
  m_.draw_line(x, y - 5, x, y + 5, colour::yellow);
}

void orbitride::advance_spinner() {
  m_.set_cursor(1, 18);
  const auto i = static_cast<std::size_t>(spinner_index_);
  m_.print_text(i == 0 ? std::string_view() : spinner_characters.substr(i - 1, 1), end_line);
  spinner_index_ = static_cast<std::int16_t>(spinner_index_ + 1);
  if (spinner_index_ > 4) spinner_index_ = 1;
}

void orbitride::slow_down() {
  if (delay_steps_ < 1) return;
  std::int64_t passes =
      platform::floor_clamped(delay_steps_, 0, static_cast<long long>(most_slow_down_passes));
  while (passes > slow_down_chunk) {
    m_.idle_steps(slow_down_chunk);
    passes -= slow_down_chunk;
    if (m_.key_pressed()) return;  // the next step takes the key
  }
  m_.idle_steps(passes);
}

void orbitride::change_max_iterations(const std::string& key) {
  if (key == "I" && max_iterations_ < 16000)
    max_iterations_ = static_cast<std::int16_t>(max_iterations_ * 2);
  if (key == "D" && max_iterations_ > 200)
    max_iterations_ = platform::to_int16(max_iterations_ / 2.0);
  show_max_iterations();
}

void orbitride::toggle_trace_lines() {
  trace_lines_ = -trace_lines_;
  show_lines_state();
}

void orbitride::show_running_count(std::int16_t count) {
  m_.set_cursor(1, 60);
  m_.print_formatted(count_format, {static_cast<long long>(count), std::string("iterations")},
                     stay);
  // A count after an overflowing one must not leave the end of the longer text behind.
  m_.print_text(
      std::string(static_cast<std::size_t>(std::max(running_count_end - m_.cursor_column(), 0)),
                  ' '),
      end_line);
}

// ------------------------------------------------------------------------------ orbit screen

void orbitride::draw_orbit_screen() {
  // Dotted axes through the origin, in the drawing colour of the moment.
  for (int y = 1; y <= 349; y += 2) m_.plot(320, y);
  for (int x = 1; x <= 639; x += 2) m_.plot(x, 175);
  m_.set_colours(colour::light_grey);
  print_at(m_, 1, 42, "y (imag.)");
  print_at(m_, 12, 72, "x (real)");
  m_.set_cursor(20);
  m_.print_text("C)lear", end_line);
  m_.print_text("L)ines ", stay);
  show_lines_state();
  m_.set_colours(colour::light_grey);
  m_.print_text("I)ncrease iterations", end_line);
  m_.print_text("D)ecrease iterations", end_line);
  m_.print_text("T)itle screen", stay);  // row 24: a line end would scroll
  print_at(m_, 25, 1, "<Esc> stops iterating", stay);
  m_.set_colours(colour::white);
  show_max_iterations();
  for (const outline_point& p : outline_points) {
    m_.plot(p.x, p.y);
    m_.plot(p.x, 350 - p.y);
  }
}

void orbitride::show_max_iterations() {
  m_.set_cursor(25, 55);
  m_.print_text("Max iterations = ", stay);
  m_.print_number(static_cast<int>(max_iterations_), stay);
  // Room for " 16000 ": a shorter value must not leave a digit of a longer one.
  m_.print_text(std::string(static_cast<std::size_t>(std::max(79 - m_.cursor_column(), 0)), ' '),
                stay);
}

void orbitride::show_lines_state() {
  m_.set_cursor(21, 8);
  if (trace_lines_ == -1) {
    m_.set_colours(colour::light_grey);
    m_.print_text("on/", stay);
    m_.set_colours(colour::white);
    m_.print_text("off", end_line);
  } else {
    m_.set_colours(colour::white);
    m_.print_text("on", stay);
    m_.set_colours(colour::light_grey);
    m_.print_text("/off", end_line);
  }
  m_.set_colours(colour::white);
}

// ------------------------------------------------------------------------------ title screen

std::string orbitride::show_title() {
  const text_line heading[] = {
      {4, 30, colour::white, "The Orbit Ride!"},
      {6, 16, colour::white, "Based on \"The chaoslab Notes\", by the chaoslab team"},
  };
  shared::draw_title_screen(m_, {}, heading, title_lines);
  m_.print_number(slow_down_amount_, end_line);
  print_at(m_, 22, 7, " <Q>  Quit program", stay);
  title_form_ = true;
  return wait_for_key();
}

std::string orbitride::wait_for_key() {
  if (title_form_) {
    m_.set_colours(colour::light_grey, colour::black);
    m_.set_cursor(24, 59, 0);
    m_.print_text("<Enter>", stay);
  } else {
    m_.set_cursor(25, 55, 0);
    // The spaces cover the "Max iterations = " line, to its last column.
    m_.print_text("               <Enter>  ", stay);
  }
  const std::string key = shared::wait_for_keys(m_, {enter_key, escape_key, "S", "Q"});
  if (key == "S") ask_slow_down();
  m_.set_cursor(std::nullopt, std::nullopt, 1);
  title_form_ = false;
  return key;
}

void orbitride::ask_slow_down() {
  delay_steps_ = 0;
  // On the graphics screen a background colour becomes the whole screen's, until the title.
  m_.set_colours(colour::light_grey, colour::blue);
  m_.set_cursor(21, 30, 1);  // a cursor where the answer is typed
  // A refused answer is said below the question and asked again in its place, and an answer
  // stops short of the values to try: the title screen's panel stays whole.
  slow_down_amount_ = m_.read_number("(1-4) :", slow_down_answer_length, 22, 30);
  delay_steps_ = single(static_cast<double>(slow_down_amount_) * 1000);
}

}  // namespace orbitride
