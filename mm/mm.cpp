#include "mm/mm.h"

#include <algorithm>
#include <cmath>

#include "platform/convert.h"
#include "shared/pages.h"
#include "shared/screens.h"

namespace mm {

using platform::end_line;
using platform::graphics_mode;
using platform::screen_height;
using platform::screen_width;
using platform::stay;
using platform::text_mode;
using platform::keys::enter_key;
using platform::keys::escape_key;
using shared::text_line;
namespace colour = platform::colour;
namespace keys = platform::keys;

namespace {
// The status line and the messages take text row 25, the screen's last 14 pixel rows.
constexpr int bottom_line_top = (platform::text_rows - 1) * platform::cell_height;
// The iterations are asked on rows 24 and 25, a little console of its own.
constexpr int prompt_top = (platform::text_rows - 2) * platform::cell_height;
// The views kept for Backspace; the oldest go first. Far more than the zooms to the limit.
constexpr std::size_t history_limit = 100;

// The rows lie one after another, so picture_ and counts_ share this index: with rows of 640
// pixels, at(3, 2) is 2 * 640 + 3 = 1283. Nothing is checked here; callers keep x and y on the
// screen.
constexpr std::size_t at(int x, int y) {
  return static_cast<std::size_t>(y) * screen_width + static_cast<std::size_t>(x);
}
}  // namespace

int entry(platform::machine& m) { return mm(m).run(); }

// ------------------------------------------------------------------------------ the model

double view_height(double width) {
  return width * (static_cast<double>(screen_height) / screen_width) /
         platform::machine::pixel_aspect;
}

point pixel_point(const view& v, int x, int y) {
  const double dx = v.width / screen_width;
  const double dy = view_height(v.width) / screen_height;
  return {v.centre_x + (x + 0.5 - screen_width / 2) * dx,
          v.centre_y - (y + 0.5 - screen_height / 2) * dy};
}

int escape_count(double cx, double cy, int max_iterations) {
  double zx = 0, zy = 0, xx = 0, yy = 0;
  for (int n = 1; n <= max_iterations; ++n) {
    zy = 2 * zx * zy + cy;
    zx = xx - yy + cx;
    xx = zx * zx;
    yy = zy * zy;
    // Once farther than 2 from 0, z is sure to fly off; no square root is needed to see it.
    if (xx + yy > 4) return n;
  }
  return 0;
}

int band_colour(int count) {
  if (count <= 0) return colour::black;
  // Round the colour circle from dark blue to dark grey, so that neighbouring counts get
  // neighbouring colours and the bands read as rings rather than noise.
  constexpr std::array<int, 15> bands = {
      colour::blue,          colour::light_blue,  colour::cyan,     colour::light_cyan,
      colour::green,         colour::light_green, colour::yellow,   colour::white,
      colour::light_grey,    colour::brown,       colour::red,      colour::light_red,
      colour::light_magenta, colour::magenta,     colour::dark_grey};
  return bands[static_cast<std::size_t>((count - 1) % 15)];
}

void compute_row(const view& v, int y, int max_iterations, std::span<std::uint8_t, 640> colours) {
  for (int x = 0; x < screen_width; ++x) {
    const point c = pixel_point(v, x, y);
    colours[static_cast<std::size_t>(x)] =
        static_cast<std::uint8_t>(band_colour(escape_count(c.x, c.y, max_iterations)));
  }
}

int box_width(int size) {
  const auto factor = zoom_factors[static_cast<std::size_t>(size)];
  return static_cast<int>(
      platform::round_half_away(double{screen_width} / factor, 1, screen_width));
}

int box_height(int size) {
  const auto factor = zoom_factors[static_cast<std::size_t>(size)];
  return static_cast<int>(
      platform::round_half_away(double{screen_height} / factor, 1, screen_height));
}

view zoomed(const view& v, const zoom_box& box) {
  const double dx = v.width / screen_width;
  const double dy = view_height(v.width) / screen_height;
  // The middle of the box, in pixel edges: pixel x spans x to x + 1.
  const double mid_x = box.left + box_width(box.size) / 2.0;
  const double mid_y = box.top + box_height(box.size) / 2.0;
  return {v.centre_x + (mid_x - screen_width / 2) * dx,
          v.centre_y - (mid_y - screen_height / 2) * dy,
          v.width / zoom_factors[static_cast<std::size_t>(box.size)]};
}

// ------------------------------------------------------------------------------ main flow

mm::mm(platform::machine& m) : m_(m) {}

int mm::run() {
  for (;;) {
    const std::string key = show_title();
    if (key == "E") {
      show_explanation();
      continue;
    }
    if (key == enter_key) explore();
    break;
  }
  m_.set_screen_mode(text_mode);
  shared::show_credits(m_, shared::credit_lines::with_last_line);
  m_.run_program("menu.exe");
}

// ------------------------------------------------------------------------------ title, explanation

std::string mm::show_title() {
  m_.set_screen_mode(text_mode);
  const text_line heading[] = {
      {4, 31, colour::white, "The Mandelbrot Map"},
      {6, 15, colour::white, "Zoom into the set, as deep as the numbers go"},
  };
  // A hex escape swallows any hex digits that follow it, so the character after \xFD has to be
  // something else, here a space. A c written straight after it would become part of the escape.
  const text_line purpose[] = {
      {10, 10, colour::light_grey, "Every point c of the screen is put through one rule, again"},
      {11, 8, colour::light_grey, "and again, starting from z = 0:"},
      {11, 45, colour::light_cyan, "z -> z\xFD + c"},
      {12, 8, colour::light_grey,
       "Black points never fly off: they are the Mandelbrot set.  Every"},
      {13, 8, colour::light_grey,
       "other point is coloured by the number of steps it took to escape."},
  };
  shared::draw_title_screen(m_, {}, heading, purpose);
  show_legend_key(15, 9, "Arrows", "move the zoom box");
  show_legend_key(16, 9, "+  -", "a larger or smaller box");
  show_legend_key(17, 9, "Enter", "zoom into the box");
  show_legend_key(18, 9, "Backspace", "back to the view before");
  show_legend_key(19, 9, "Home", "the whole set again");
  show_legend_key(15, 47, "I", "maximum iterations");
  show_legend_key(16, 47, "S", "status line on/off");
  show_legend_key(17, 47, "E", "the explanation");
  show_legend_key(18, 47, "Q", "quit (or Esc)");
  const text_line start[] = {
      {21, 8, colour::light_grey, "Press Enter to draw the whole set, E for the explanation."},
  };
  shared::print_lines(m_, start, colour::blue);
  // These four keys are the ones run() tells apart; a key added here needs a branch there, or it
  // leaves the program as Q does.
  return shared::ask_title_key(m_, {enter_key, "E", "Q", escape_key});
}

void mm::show_legend_key(int row, int column, const std::string& key, const std::string& text) {
  // The key stands out in white, as a hot letter does; its meaning follows in grey.
  m_.set_colours(colour::white, colour::blue);
  shared::print_at(m_, row, column, key, stay);
  m_.set_colours(colour::light_grey, colour::blue);
  // The meanings line up in a column of their own: a single letter at column 47 puts its text at
  // 51, a longer name at column 9 puts it at 20. The longest name, Backspace, has 9 letters and so
  // keeps two blanks before its text.
  shared::print_at(m_, row, column + (key.size() == 1 ? 4 : 11), text, stay);
}

void mm::show_explanation() {
  m_.set_screen_mode(text_mode);
  m_.set_cursor(std::nullopt, std::nullopt, 0);
  const text_line page_1[] = {
      {3, 21, colour::cyan, "The Mandelbrot Set  :  One Rule, Repeated"},
      {5, 5, 7, "The whole picture comes from one rule.  Take a point c of the plane, the"},
      {6, 3, 7, "complex number c = x + iy, and start with z = 0.  Then, again and again:"},
      {8, 34, colour::light_cyan, "z  ->  z\xFD + c"},
      {10, 5, 7, "square z and add c.  For some points z stays small for ever; for the"},
      {11, 3, 7, "others it grows, and once z lies farther than 2 from 0 it is sure to fly"},
      {12, 3, 7, "off to infinity.  So every point is either inside the set, if z never gets"},
      {13, 3, 7, "past 2, or outside it, after a certain number of steps."},
      {15, 5, 7, "The computer cannot wait for ever: it stops after the maximum number of"},
      {16, 3, 7, "iterations (key I); a point that has not escaped by then is drawn black."},
      {18, 5, 7, "Every other point is coloured by its escape count, the step at which z"},
      {19, 3, 7, "passed 2.  The counts 1 to 15 take the colours blue, light blue, cyan,"},
      {20, 3, 7, "light cyan, green, light green, yellow, white, grey, brown, red, light red,"},
      {21, 3, 7, "light magenta, magenta and dark grey; from 16 on they begin again.  Each"},
      {22, 3, 7, "band is a ring of points that escaped after the same number of steps."},
  };
  shared::show_framed_page(m_, page_1);
  show_page_footer(1);

  const text_line page_2[] = {
      {3, 18, colour::cyan, "The Boundary  :  Detail at Every Magnification"},
      {5, 5, 7, "The black set is all one piece, but its edge is wrinkled without end."},
      {6, 3, 7, "Zoom into the boundary and new detail appears, however far you go:"},
      {7, 3, 7, "spirals, branches and threads that never smooth out.  Points close to the"},
      {8, 3, 7, "edge take many steps to escape, so raise the iterations as you go deeper."},
      {10, 5, colour::light_cyan, "Where to look"},
      {11, 3, 7, "Seahorse valley, the gap between the big heart shape and the round bulb"},
      {12, 3, 7, "on its left, near x = -.75, y = .1: tails that curl like seahorses."},
      {13, 3, 7, "Elephant valley, the gap on the right of the heart, near x = .28, y = .01."},
      {14, 3, 7, "Tiny copies of the whole set sit on its threads.  The largest lies on the"},
      {15, 3, 7, "needle to the left, near x = -1.75, y = 0: zoom in and the heart, the"},
      {16, 3, 7, "bulbs and the needle come back, and every copy has copies of its own."},
      {18, 5, 7, "x and y on the status line are the middle of the view, width its width."},
      {19, 3, 7, "The numbers are kept in double precision, about 16 digits.  Below a width"},
      {20, 3, 7, "of 3.5E-13, a ten-million-millionth of the whole set's width, neighbouring"},
      {21, 3, 7, "pixels would share the same numbers and the picture would fall apart into"},
      {22, 3, 7, "blocks, so the map refuses to zoom any deeper."},
  };
  shared::show_framed_page(m_, page_2);
  show_page_footer(2);
}

void mm::show_page_footer(int page) { shared::page_footer(m_, page, 2, 65); }

// ------------------------------------------------------------------------------ the map

void mm::explore() {
  m_.set_screen_mode(graphics_mode);
  m_.set_cursor(std::nullopt, std::nullopt, 0);
  picture_.assign(static_cast<std::size_t>(screen_width) * screen_height, colour::black);
  place_box(screen_width / 2.0, screen_height / 2.0);
  show_box(true);
  new_picture();
  for (;;) {
    // One row, then the keyboard: every key is answered before the next row.
    if (next_row_ < screen_height) draw_row(next_row_++);
    const std::string key = platform::upper(m_.poll_key());
    if (key.empty()) continue;
    if (!handle_key(key)) return;
  }
}

bool mm::handle_key(const std::string& key) {
  // A message lasts until the next key.
  if (message_shown_) restore_bottom();
  if (key == keys::extended(keys::up)) {
    move_box(0, -1);
  } else if (key == keys::extended(keys::down)) {
    move_box(0, 1);
  } else if (key == keys::extended(keys::left)) {
    move_box(-1, 0);
  } else if (key == keys::extended(keys::right)) {
    move_box(1, 0);
  } else if (key == "+" || key == "=") {
    resize_box(-1);
  } else if (key == "-") {
    resize_box(1);
  } else if (key == enter_key) {
    zoom_in();
  } else if (key == std::string(1, keys::backspace)) {
    go_back();
  } else if (key == keys::extended(keys::home)) {
    go_home();
  } else if (key == "I") {
    ask_iterations();
  } else if (key == "S") {
    toggle_status();
  } else if (key == "E") {
    show_explanation();
    show_map_again();
  } else if (key == "Q" || key == escape_key) {
    return false;
  }
  return true;
}

void mm::new_picture() {
  next_row_ = 0;
  show_status();
}

void mm::draw_row(int y) {
  const std::span<std::uint8_t, 640> row(&picture_[at(0, y)], 640);
  compute_row(view_, y, max_iterations_, row);
  if (!covered(y))
    for (int x = 0; x < screen_width; ++x) m_.plot(x, y, row[static_cast<std::size_t>(x)]);
  draw_box_row(y, true);
}

// Both ends are included. Rows not yet drawn show what picture_ still holds for them: the view
// before, or black after a fresh start.
void mm::repaint_rows(int y1, int y2) {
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

// A text line on row 25 owns the rows from bottom_line_top down. draw_row, repaint_rows and
// draw_box_row all ask here before plotting, so a row drawn late cannot run over the text.
bool mm::covered(int y) const { return y >= bottom_line_top && (status_on_ || message_shown_); }

// place_box keeps the box at or above this row. A message does not count here, only the status
// line, so a passing message never moves the box.
int mm::lowest_box_row() const { return status_on_ ? bottom_line_top - 1 : screen_height - 1; }

// ------------------------------------------------------------------------------ the zoom box

void mm::draw_box_row(int y, bool box_on) {
  const int w = box_width(box_.size), h = box_height(box_.size);
  const int top = box_.top, bottom = box_.top + h - 1, left = box_.left, right = box_.left + w - 1;
  if (y < top || y > bottom || covered(y)) return;
  // A white outline with a black one inside it: one of the two shows on any colour, dark, light
  // or speckled; taken off, the picture comes back from the kept colours.
  const auto put = [&](int x, int ink) { m_.plot(x, y, box_on ? ink : picture_[at(x, y)]); };
  const auto span = [&](int x1, int x2, int ink) {
    for (int x = x1; x <= x2; ++x) put(x, ink);
  };
  if (y == top || y == bottom) {
    span(left, right, colour::white);
    return;
  }
  put(left, colour::white);
  put(right, colour::white);
  if (y == top + 1 || y == bottom - 1) {
    span(left + 1, right - 1, colour::black);
  } else {
    put(left + 1, colour::black);
    put(right - 1, colour::black);
  }
}

// To take the box off, call this with false before changing box_: its old position and size say
// which pixels to bring back from picture_. Changed first, the old outline would stay on the
// screen.
void mm::show_box(bool box_on) {
  for (int y = box_.top; y < box_.top + box_height(box_.size); ++y) draw_box_row(y, box_on);
}

void mm::move_box(int dx, int dy) {
  // Larger boxes move in larger steps; the smallest still moves a pixel or two.
  const int step_x = std::max(1, box_width(box_.size) / 8);
  // A box 80 pixels wide moves 10 at a time. One narrower than 8 would get a step of 0 from the
  // division and never move, hence the least step of 1.
  const int step_y = std::max(1, box_height(box_.size) / 8);
  show_box(false);
  // Starts from where the box is drawn, not from box_mid_x_ and box_mid_y_, so a key moves it by
  // whole pixels. place_box stops it at the edges and then sets the kept middle anew.
  place_box(box_.left + dx * step_x + box_width(box_.size) / 2.0,
            box_.top + dy * step_y + box_height(box_.size) / 2.0);
  show_box(true);
}

void mm::resize_box(int step) {
  const int size = box_.size + step;
  if (size < 0 || size >= static_cast<int>(zoom_factors.size())) {
    bell();
    return;
  }
  show_box(false);
  box_.size = size;
  // Round the middle the box was given, not the rounded one it is drawn at: sizing down and up
  // again brings back the same box.
  place_box(box_mid_x_, box_mid_y_);
  show_box(true);
}

// Takes the wanted middle in pixels and sets the box's corner as near to it as the screen allows.
// box_.size must be set already, since the width and height come from it.
void mm::place_box(double centre_px_x, double centre_px_y) {
  const int w = box_width(box_.size), h = box_height(box_.size);
  const auto left = platform::round_half_away(centre_px_x - w / 2.0, 0, screen_width - w);
  const auto top = platform::round_half_away(centre_px_y - h / 2.0, 0, lowest_box_row() + 1 - h);
  box_.left = static_cast<int>(left);
  box_.top = static_cast<int>(top);
  // Against an edge the middle is where the box stands.
  const double mid_x = box_.left + w / 2.0, mid_y = box_.top + h / 2.0;
  // Keeps the wanted fraction of a pixel. A box 80 wide asked for at 300.5 gets left = 261 and is
  // drawn round 301, but 300.5 lies within half a pixel of that and is kept. A middle too near an
  // edge is pulled to within half a pixel of the box's real one.
  box_mid_x_ = std::clamp(centre_px_x, mid_x - 0.5, mid_x + 0.5);
  box_mid_y_ = std::clamp(centre_px_y, mid_y - 0.5, mid_y + 0.5);
}

// Moves the box to the middle of v as seen from the present view, so view_ must already be the new
// one; the box keeps its size. With a view 6.4 wide and 640 pixels, a pixel is .01, and a centre 1
// to the right lands at 320 + 100 = 420. y is subtracted because rows count downwards.
void mm::place_box_on(const view& v) {
  const double dx = view_.width / screen_width;
  const double dy = view_height(view_.width) / screen_height;
  place_box(screen_width / 2.0 + (v.centre_x - view_.centre_x) / dx,
            screen_height / 2.0 - (v.centre_y - view_.centre_y) / dy);
}

// ------------------------------------------------------------------------------ views

void mm::zoom_in() {
  const view next = zoomed(view_, box_);
  // At a width of 3.5E-13 a pixel is about 5.5E-16 wide, while doubles between 1 and 2 lie about
  // 2.2E-16 apart. The test comes before anything changes, so a refused zoom leaves view, box and
  // history alone.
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

// The view left is not kept, so there is no way forward again except by the box, which marks its
// middle. Only views are in the history: a fixed maximum stays as it is, while auto follows the
// width of the view returned to.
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
  // Going home is a step like a zoom, so Backspace leads back to the view left here.
  leave_view(whole_set);
  place_box_on(from);
  show_box(true);
  new_picture();
}

// For each change of view except going back, which takes from the history instead. Past the limit
// the oldest view is dropped, so Backspace then ends at a later view than the first.
void mm::leave_view(const view& next) {
  history_.push_back(view_);
  if (history_.size() > history_limit) history_.erase(history_.begin());
  view_ = next;
}

void mm::ask_iterations() {
  // Rows 24 and 25 make a console of two rows: the answer's line end and "Redo from start"
  // scroll only these, never the picture above.
  m_.set_text_window(platform::text_rows - 1, platform::text_rows);
  m_.set_colours(colour::white);
  for (int r = platform::text_rows - 1; r <= platform::text_rows; ++r) {
    m_.set_cursor(r, 1);
    m_.print_text(std::string(platform::text_columns, ' '), stay);
  }
  m_.set_cursor(platform::text_rows - 1, 1);
  m_.print_text("Maximum iterations now:", stay);
  m_.print_number(max_iterations_, stay);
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
    changed = n != max_iterations_;
    max_iterations_ = static_cast<int>(n);
    break;
  }
  m_.set_text_window(1, platform::text_rows - 1);
  m_.set_cursor(std::nullopt, std::nullopt, 0);
  repaint_rows(prompt_top, screen_height - 1);
  restore_bottom();
  if (changed) new_picture();
}

// ------------------------------------------------------------------------------ the bottom line

void mm::show_status() {
  if (!status_on_ || message_shown_) return;
  m_.set_cursor(platform::text_rows, 1, 0);
  m_.print_text(std::string(platform::text_columns, ' '), stay);
  // As many decimals as tell the pixels apart: the last digit is finer than one pixel.
  const double pixel = view_.width / screen_width;
  const auto decimals = platform::floor_clamped(std::ceil(-std::log10(pixel)), 3, 16);
  const std::string field = "##." + std::string(static_cast<std::size_t>(decimals), '#');
  const auto label = [&](int column, const char* text) {
    m_.set_colours(colour::light_grey);
    shared::print_at(m_, platform::text_rows, column, text, stay);
    m_.set_colours(colour::white);
  };
  label(1, "x=");
  m_.print_formatted(field, {view_.centre_x}, stay);
  label(23, "y=");
  m_.print_formatted(field, {view_.centre_y}, stay);
  label(45, "width=");
  m_.print_number(static_cast<float>(view_.width), stay);
  label(65, "iter=");
  m_.print_number(max_iterations_, stay);
}

void mm::restore_bottom() {
  // Has to come first: while the flag is set, show_status returns at once and covered() holds back
  // the rows repaint_rows is asked for.
  message_shown_ = false;
  if (status_on_)
    show_status();
  else
    repaint_rows(bottom_line_top, screen_height - 1);
}

void mm::show_message(const std::string& text, float number, const std::string& rest) {
  message_shown_ = true;
  m_.set_colours(colour::yellow);
  m_.set_cursor(platform::text_rows, 1, 0);
  m_.print_text(std::string(platform::text_columns, ' '), stay);
  m_.set_cursor(platform::text_rows, 1);
  m_.print_text(text, stay);
  m_.print_number(number, stay);
  m_.print_text(rest, stay);
}

void mm::toggle_status() {
  if (status_on_) {
    // Cleared before the repaint, since covered() would otherwise skip exactly the rows to be
    // brought back.
    status_on_ = false;
    repaint_rows(bottom_line_top, screen_height - 1);
    return;
  }
  // The box moves up if it reaches under the line.
  show_box(false);
  status_on_ = true;
  place_box(box_mid_x_, box_mid_y_);
  show_box(true);
  show_status();
}

void mm::bell() { m_.print_text("\a", stay); }

}  // namespace mm
