#include "mm/mm.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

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
// The explanation's pages: the rule, the boundary, the keys.
constexpr int explanation_pages = 3;
// The views kept for Backspace; the oldest go first. Far more than the zooms to the limit.
constexpr std::size_t history_limit = 100;
// The longest wait for a row before the keyboard is looked at again.
constexpr std::chrono::milliseconds row_wait_spell{5};

constexpr std::size_t at(int x, int y) {
  return static_cast<std::size_t>(y) * screen_width + static_cast<std::size_t>(x);
}
}  // namespace

int entry(platform::machine& m) { return mm(m).run(); }

namespace {
// What the credits say the map reads and saves, in place of "nothing is read or saved".
constexpr std::string_view what_is_kept[] = {
    "Every picture is computed as you",
    "watch. Only places are kept: K",
    "adds one to places.txt in your",
    "data folder, P reads them.",
};
}  // namespace

// ------------------------------------------------------------------------------ main flow

mm::mm(platform::machine& m) : m_(m) {}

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

// ------------------------------------------------------------------------------ title, explanation

std::string mm::show_title() {
  m_.set_screen_mode(text_mode);
  const text_line heading[] = {
      {4, 31, colour::white, "The Mandelbrot Map"},
      {6, 15, colour::white, "Zoom into the set, as deep as the numbers go"},
  };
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
  return shared::ask_title_key(m_, {enter_key, "E", "Q", escape_key});
}

void mm::show_legend_key(int row, int column, const std::string& key, const std::string& text) {
  // The key stands out in white, as a hot letter does; its meaning follows in grey.
  m_.set_colours(colour::white, colour::blue);
  shared::print_at(m_, row, column, key, stay);
  m_.set_colours(colour::light_grey, colour::blue);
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
      {8, 3, 7, "edge take many steps to escape, so the maximum grows as you go deeper."},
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

  // Every key of the map, which the title screen has no room for.
  const text_line page_3[] = {
      {3, 27, colour::cyan, "The Keys of the Map  :  Going Places"},
      {5, 5, colour::light_cyan, "Moving"},
      {6, 3, 7, "Arrows, + and -  move and size the box    Enter  zoom in    Backspace  back"},
      {7, 3, 7, "Home  the whole set.   The mouse: a click moves the box there, the wheel"},
      {8, 3, 7, "sizes it, a double click zooms in (a tap is a click)."},
      {10, 5, colour::light_cyan, "Places"},
      {11, 3, 7, "T  type a place: the x and y of its centre, and its width"},
      {12, 3, 7, "K  keep this view in places.txt, a line of text to hand out or edit"},
      {13, 3, 7, "P  the list of places: ten to start from, and the ones kept"},
      {15, 5, colour::light_cyan, "Iterations and colours"},
      {16, 3, 7, "I  a maximum of your own     A  the maximum follows the depth again (auto)"},
      {17, 3, 7, "B  wider colour bands: 1, 2, 4, 8, 16 counts     F  smooth colours"},
      {18, 3, 7, "C  the colours turn, or stop"},
      {20, 5, colour::light_cyan, "The box's middle, c"},
      {21, 3, 7, "J  the Julia set of c (J or Esc: back)    O  the orbit of c: 0, c, c\xFD+c..."},
      {22, 3, 7, "S  the status line off or on     E  these pages     Q or Esc  leave"},
  };
  shared::show_framed_page(m_, page_3);
  show_page_footer(3);
}

void mm::show_page_footer(int page) { shared::page_footer(m_, page, explanation_pages, 65); }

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

void mm::handle_mouse(const platform::mouse_event& e) {
  switch (e.what) {
    case platform::mouse_event::kind::click:
    case platform::mouse_event::kind::double_click:
      // The box's middle goes to the pixel's middle; a double click zooms into it there.
      show_box(false);
      place_box(e.x + 0.5, e.y + 0.5);
      show_box(true);
      if (e.what == platform::mouse_event::kind::double_click) zoom_in();
      break;
    case platform::mouse_event::kind::wheel:
      // Away from the student: a smaller box, as "+", one size a step.
      for (int n = 0; n < std::abs(e.wheel); ++n) {
        const int size = box_.size + (e.wheel > 0 ? 1 : -1);
        if (size < 0 || size >= static_cast<int>(zoom_factors.size())) break;
        resize_box(e.wheel > 0 ? 1 : -1);
      }
      break;
  }
}

void mm::clear_orbit_and_message() {
  // A message, or an orbit, lasts until the next key or click.
  if (orbit_shown_) {
    orbit_shown_ = false;
    repaint_rows(0, screen_height - 1);
  }
  if (message_shown_) restore_bottom();
}

bool mm::handle_colour_key(const std::string& key) {
  if (key == "B") {
    const auto* width = std::find(band_widths.begin(), band_widths.end(), colouring_.band_width);
    colouring_.band_width = width == band_widths.end() || width + 1 == band_widths.end()
                                ? band_widths.front()
                                : *(width + 1);
  } else if (key == "F") {
    colouring_.smooth = !colouring_.smooth;
  } else if (key == "C") {
    turning_ = !turning_;
    show_status();
    return true;
  } else {
    return false;
  }
  recolour();
  show_status();
  return true;
}

bool mm::handle_julia_key(const std::string& key) {
  if (message_shown_) restore_bottom();
  if (key == "J" || key == escape_key) {
    back_to_map();
  } else if (key == "Q") {
    return false;
  } else if (key == "S") {
    toggle_status();
  } else if (key == "E") {
    explain();
  } else {
    handle_colour_key(key);
  }
  return true;
}

bool mm::handle_key(const std::string& key) {
  clear_orbit_and_message();
  if (key == "Q" || key == escape_key) return false;
  if (handle_colour_key(key)) return true;
  // The keys of the map and what each does, as mm/README.md lists them.
  using action = void (mm::*)();
  static const std::pair<std::string, action> actions[] = {
      {keys::extended(keys::up), &mm::move_box_up},
      {keys::extended(keys::down), &mm::move_box_down},
      {keys::extended(keys::left), &mm::move_box_left},
      {keys::extended(keys::right), &mm::move_box_right},
      {"+", &mm::larger_box},
      {"=", &mm::larger_box},
      {"-", &mm::smaller_box},
      {enter_key, &mm::zoom_in},
      {std::string(1, keys::backspace), &mm::go_back},
      {keys::extended(keys::home), &mm::go_home},
      {"I", &mm::ask_iterations},
      {"A", &mm::follow_the_depth},
      {"T", &mm::type_place},
      {"K", &mm::keep_place},
      {"P", &mm::list_places},
      {"J", &mm::show_julia},
      {"O", &mm::show_orbit},
      {"S", &mm::toggle_status},
      {"E", &mm::explain},
  };
  for (const auto& [name, act] : actions)
    if (key == name) {
      (this->*act)();
      break;
    }
  return true;
}

void mm::move_box_up() { move_box(0, -1); }
void mm::move_box_down() { move_box(0, 1); }
void mm::move_box_left() { move_box(-1, 0); }
void mm::move_box_right() { move_box(1, 0); }
void mm::larger_box() { resize_box(-1); }
void mm::smaller_box() { resize_box(1); }

void mm::follow_the_depth() {
  if (auto_iterations_) return;
  auto_iterations_ = true;
  if (iterations() != max_iterations_)
    new_picture();
  else
    show_status();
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
  for (int x = 0; x < screen_width; ++x)
    picture_[at(x, y)] = static_cast<std::uint8_t>(pixel_colour(counts_[at(x, y)], colouring_));
  if (!covered(y))
    for (int x = 0; x < screen_width; ++x) m_.plot(x, y, picture_[at(x, y)]);
  draw_box_row(y, true);
}

void mm::recolour() {
  for (int y = 0; y < next_row_; ++y)
    for (int x = 0; x < screen_width; ++x)
      picture_[at(x, y)] = static_cast<std::uint8_t>(pixel_colour(counts_[at(x, y)], colouring_));
  repaint_rows(0, next_row_ - 1);
}

void mm::turn_colours() {
  colouring_.turn = (colouring_.turn + 1) % 15;
  recolour();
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

// ------------------------------------------------------------------------------ the zoom box

void mm::draw_box_row(int y, bool box_on) {
  if (julia_) return;  // the Julia set shows no box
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

void mm::show_box(bool box_on) {
  const platform::machine::unpaced repaint(m_);  // the box over the picture, or the picture back
  for (int y = box_.top; y < box_.top + box_height(box_.size); ++y) draw_box_row(y, box_on);
}

void mm::move_box(int dx, int dy) {
  // Larger boxes move in larger steps; the smallest still moves a pixel or two.
  const int step_x = std::max(1, box_width(box_.size) / 8);
  const int step_y = std::max(1, box_height(box_.size) / 8);
  show_box(false);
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

void mm::place_box(double centre_px_x, double centre_px_y) {
  const int w = box_width(box_.size), h = box_height(box_.size);
  const auto left = platform::round_half_away(centre_px_x - w / 2.0, 0, screen_width - w);
  const auto top = platform::round_half_away(centre_px_y - h / 2.0, 0, lowest_box_row() + 1 - h);
  box_.left = static_cast<int>(left);
  box_.top = static_cast<int>(top);
  // Against an edge the middle is where the box stands.
  const double mid_x = box_.left + w / 2.0, mid_y = box_.top + h / 2.0;
  box_mid_x_ = std::clamp(centre_px_x, mid_x - 0.5, mid_x + 0.5);
  box_mid_y_ = std::clamp(centre_px_y, mid_y - 0.5, mid_y + 0.5);
}

void mm::place_box_on(const view& v) {
  const double dx = view_.width / screen_width;
  const double dy = view_height(view_.width) / screen_height;
  place_box(screen_width / 2.0 + (v.centre_x - view_.centre_x) / dx,
            screen_height / 2.0 - (v.centre_y - view_.centre_y) / dy);
}

// ------------------------------------------------------------------------------ views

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

// ------------------------------------------------------------------------------ places

void mm::go_to(const place& p) {
  show_box(false);
  leave_view(p.where);
  if (p.iterations > 0) {
    max_iterations_ = p.iterations;
    auto_iterations_ = false;
  } else {
    auto_iterations_ = true;
  }
  place_box(screen_width / 2.0, screen_height / 2.0);
  show_box(true);
  new_picture();
}

void mm::type_place() {
  open_console();
  m_.print_text("A place: its centre's x and y, and its width (Enter alone: none).", stay);
  m_.set_cursor(platform::text_rows, 1, 1);
  // Each number is asked until it is in range; Enter alone leaves the view as it is.
  const auto ask = [&](const char* prompt, double lo, double hi,
                       const char* refusal) -> std::optional<double> {
    for (;;) {
      const std::optional<double> answer = m_.read_real(prompt);
      if (!answer || (*answer >= lo && *answer <= hi)) return answer;
      bell();
      m_.print_text(refusal, end_line);
    }
  };
  constexpr const char* off_the_map = "Out of range: the centre lies within 10 of 0.";
  const auto x = ask("Centre x", -10, 10, off_the_map);
  const auto y = x ? ask("Centre y", -10, 10, off_the_map) : std::nullopt;
  const auto width =
      y ? ask("Width", smallest_width, 10, "Out of range: the width is from 3.5E-13 to 10.")
        : std::nullopt;
  close_console();
  // A typed place keeps the maximum as it was: typed, or following the depth.
  if (width) go_to({{*x, *y, *width}, auto_iterations_ ? 0 : max_iterations_, {}});
}

void mm::keep_place() {
  // Added under the host's lock to whatever the file holds by then, another window's places too.
  std::string text, why;
  if (!m_.append_kept_line(std::string(places_file),
                           place_line({view_, auto_iterations_ ? 0 : max_iterations_, {}}), text,
                           why)) {
    bell();
    show_message(("Not kept: " + why).substr(0, platform::text_columns));
    return;
  }
  const std::size_t kept = read_places(text).places.size();
  show_message("Kept in places.txt, the " + ordinal(static_cast<long long>(kept)) +
               " place there; P lists the places.");
}

std::vector<place> mm::saved_places(std::vector<int>& bad_lines, std::string& problem) {
  const std::optional<std::string> text = m_.read_kept_file(std::string(places_file), problem);
  if (!problem.empty()) problem = "Not read: " + problem;
  if (!text) return {};
  places_text file = read_places(*text);
  bad_lines = std::move(file.bad_lines);
  return std::move(file.places);
}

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

// ------------------------------------------------------------------------------ Julia, orbit

point mm::box_centre() const {
  const view v = zoomed(view_, box_);
  return {v.centre_x, v.centre_y};
}

namespace {

// As many decimals as tell the pixels of a view apart: the last digit is finer than one pixel.
int decimals_for(const view& v) {
  const double pixel = v.width / screen_width;
  return static_cast<int>(platform::floor_clamped(std::ceil(-std::log10(pixel)), 3, 16));
}

}  // namespace

void mm::show_julia() {
  pool_->cancel();
  julia_c_ = box_centre();
  julia_decimals_ = decimals_for(view_);
  map_picture_ = picture_;
  map_counts_ = counts_;
  map_next_row_ = next_row_;
  julia_ = true;
  std::fill(picture_.begin(), picture_.end(), colour::black);
  repaint_rows(0, screen_height - 1);
  new_picture();
}

void mm::back_to_map() {
  pool_->cancel();
  julia_ = false;
  picture_ = map_picture_;
  counts_ = map_counts_;
  next_row_ = map_next_row_;
  // In the colours chosen meanwhile, and on from the row it had reached.
  recolour();
  start_rows(map_next_row_);
  restore_bottom();
}

namespace {

// The part of the segment from (x1, y1) to (x2, y2) inside the rectangle, or false when none is
// (Liang and Barsky's clipping): far points of an orbit never reach the machine's conversions.
bool clip(double& x1, double& y1, double& x2, double& y2, double left, double top, double right,
          double bottom) {
  double t0 = 0, t1 = 1;
  const double dx = x2 - x1, dy = y2 - y1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x1 - left, right - x1, y1 - top, bottom - y1};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0) {
      t0 = std::max(t0, t);
    } else {
      t1 = std::min(t1, t);
    }
    if (t0 > t1) return false;
  }
  const double ax = x1 + t0 * dx, ay = y1 + t0 * dy;
  x2 = x1 + t1 * dx;
  y2 = y1 + t1 * dy;
  x1 = ax;
  y1 = ay;
  return std::isfinite(x1) && std::isfinite(y1) && std::isfinite(x2) && std::isfinite(y2);
}

}  // namespace

void mm::show_orbit() {
  const point c = box_centre();
  std::vector<point> points = orbit(c.x, c.y, orbit_steps);
  points.insert(points.begin(), point{0, 0});  // z starts at 0
  const double dx = view_.width / screen_width;
  const double dy = view_height(view_.width) / screen_height;
  // A point of the plane in screen pixels: pixel x shows the plane at its middle.
  const auto screen = [&](const point& p) {
    return point{(p.x - view_.centre_x) / dx + screen_width / 2.0 - 0.5,
                 (view_.centre_y - p.y) / dy + screen_height / 2.0 - 0.5};
  };
  show_box(false);
  for (std::size_t i = 1; i < points.size(); ++i) {
    point a = screen(points[i - 1]), b = screen(points[i]);
    if (clip(a.x, a.y, b.x, b.y, 0, 0, screen_width - 1, bottom_line_top - 1))
      m_.draw_line(a.x, a.y, b.x, b.y, colour::white);
  }
  show_box(true);
  orbit_shown_ = true;
  const int steps = static_cast<int>(points.size()) - 1;
  const int count = escape_count(c.x, c.y, iterations());
  std::string verdict =
      "Orbit: " + std::to_string(steps) + (steps == 1 ? " step" : " steps") + " drawn; ";
  verdict += count > 0
                 ? "farther than 2 at step " + std::to_string(count) + ": outside the set."
                 : "within 2 for all " + std::to_string(iterations()) + " steps: inside the set.";
  show_message(verdict);
}

// ------------------------------------------------------------------------------ the bottom line

void mm::show_status() {
  if (!status_on_ || message_shown_) return;
  m_.set_cursor(platform::text_rows, 1, 0);
  m_.print_text(std::string(platform::text_columns, ' '), stay);
  const auto label = [&](int column, const char* text) {
    m_.set_colours(colour::light_grey);
    shared::print_at(m_, platform::text_rows, column, text, stay);
    m_.set_colours(colour::white);
  };
  // Each coordinate has 19 columns and a blank after them: room for 16 decimals.
  constexpr int coordinate_columns = 19;
  const auto coordinate = [&](double value, int decimals) {
    m_.print_text(coordinate_text(value, decimals, coordinate_columns), stay);
  };
  if (julia_) {
    // The point whose Julia set it is, to the digits its map told apart.
    label(1, "Julia set of");
    label(14, "x=");
    coordinate(julia_c_.x, julia_decimals_);
    label(37, "y=");
    coordinate(julia_c_.y, julia_decimals_);
  } else {
    const int decimals = decimals_for(view_);
    label(1, "x=");
    coordinate(view_.centre_x, decimals);
    label(23, "y=");
    coordinate(view_.centre_y, decimals);
    label(45, "width=");
    m_.print_number(static_cast<float>(view_.width), stay);
  }
  label(65, "iter=");
  m_.print_number(iterations(), stay);
  if (auto_iterations_) {
    m_.set_colours(colour::light_grey);
    m_.print_text("auto", stay);
  }
}

void mm::restore_bottom() {
  message_shown_ = false;
  if (status_on_)
    show_status();
  else
    repaint_rows(bottom_line_top, screen_height - 1);
}

void mm::show_message(const std::string& text) {
  message_shown_ = true;
  m_.set_colours(colour::yellow);
  m_.set_cursor(platform::text_rows, 1, 0);
  m_.print_text(std::string(platform::text_columns, ' '), stay);
  m_.set_cursor(platform::text_rows, 1);
  m_.print_text(text, stay);
}

void mm::show_message(const std::string& text, float number, const std::string& rest) {
  show_message(text);
  m_.print_number(number, stay);
  m_.print_text(rest, stay);
}

void mm::toggle_status() {
  if (status_on_) {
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
