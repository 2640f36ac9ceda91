#include "platform/machine.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/convert.h"
#include "platform/font.h"
#include "platform/line_editor.h"

namespace platform {

// One counting step of an idle loop lasts a microsecond. The counting loops were tuned by their
// authors for a slow machine; at this length the chaos game's speed 1 (1000 steps a point) plots a
// thousand points a second and fills its triangle visibly fast, speed 9 plots about a hundred and
// is visibly slow, and the default speed 3 shows a recognisable figure within a few seconds.
const std::int64_t idle_step_ns = 1000;

std::string_view message_of(start_error e) {
  switch (e) {
    case start_error::none:
      return "";
    case start_error::file_not_found:
      return "File not found";
    case start_error::path_access:
      return "Path/File access error";
    case start_error::too_many_files:
      return "Too many files";
    case start_error::bad_file_name:
      return "Bad file name";
    case start_error::out_of_memory:
      return "Out of memory";
    case start_error::illegal_function_call:
      return "Illegal function call";
  }
  return "Illegal function call";
}

std::string upper(std::string_view key) {
  std::string s(key);
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

namespace {
const char* const graphics_failure_message =
    "Graphics not initialised: the graphics screen could not be opened.";
}  // namespace

struct machine::state {
  int foreground = 7, background = 0;
  int window_top = 1, window_bottom = 24;
  // The viewport, in screen pixels, inclusive; drawing is relative to (view_x1, view_y1).
  int view_x1 = 0, view_y1 = 0, view_x2 = screen_width - 1, view_y2 = screen_height - 1;
  int draw_colour = 15;
  int text_direction = 0;
  bool graphics_failed = false;  // open_graphics could not open the screen
  int pending_scan = -1;         // the second half of an extended key read by read_key
  std::uint32_t random_state = 0x2545F491u;
};

machine::machine(video_memory& vm, clock& clk, host& h, std::string module,
                 std::string command_line)
    : vm_(vm),
      clock_(clk),
      host_(h),
      module_(std::move(module)),
      command_line_(std::move(command_line)),
      s_(std::make_unique<state>()) {
  std::snprintf(vm_.window_title, sizeof vm_.window_title, "%s", module_.c_str());
  // A program starts with the cursor shown, whatever the one before it left; the screen itself
  // stays until the program draws its own, so nothing flashes between programs.
  vm_.cursor_visible = 1;
  changed();
}

machine::~machine() = default;

void machine::changed() {
  // The program is the only writer of the counter, so a plain increment is enough.
  vm_.change_counter.store(vm_.change_counter.load(std::memory_order_relaxed) + 1,
                           std::memory_order_release);
}

// ------------------------------------------------------------------------------ text screen

void machine::set_cursor(std::optional<int> row, std::optional<int> column,
                         std::optional<int> visible) {
  if (row) vm_.cursor_row = static_cast<std::uint8_t>(std::clamp(*row, 1, text_rows));
  if (column) vm_.cursor_column = static_cast<std::uint8_t>(std::clamp(*column, 1, text_columns));
  if (visible) vm_.cursor_visible = *visible != 0 ? 1 : 0;
  changed();
}

int machine::cursor_row() const { return vm_.cursor_row; }
int machine::cursor_column() const { return std::min<int>(vm_.cursor_column, text_columns); }

void machine::set_colors(std::optional<int> foreground, std::optional<int> background) {
  if (foreground) {
    s_->foreground = std::clamp(*foreground, 0, 15);
    s_->draw_colour = s_->foreground;
  }
  if (background) {
    s_->background = std::clamp(*background, 0, 15);
    if (vm_.mode == graphics_mode) {
      // In graphics mode the background colour is what index 0 shows.
      vm_.palette[0] = standard_palette[s_->background];
      changed();
    }
  }
}

namespace {
// For each glyph row byte, the eight pixels as a mask of 0xFF bytes, leftmost pixel first.
const std::array<std::uint64_t, 256>& glyph_row_masks() {
  static const std::array<std::uint64_t, 256> masks = [] {
    std::array<std::uint64_t, 256> m{};
    for (int bits = 0; bits < 256; ++bits) {
      std::uint8_t bytes[8];
      for (int gx = 0; gx < 8; ++gx) bytes[gx] = (bits & (0x80 >> gx)) ? 0xFF : 0x00;
      std::memcpy(&m[static_cast<std::size_t>(bits)], bytes, 8);
    }
    return m;
  }();
  return masks;
}
}  // namespace

void machine::paint_cell(int row, int column) {
  const text_cell& cell = vm_.text[row - 1][column - 1];
  const auto& glyph = font_8x14[cell.character];
  const auto& masks = glyph_row_masks();
  const std::uint64_t ink = 0x0101010101010101ull * cell.foreground;
  const std::uint64_t paper = 0x0101010101010101ull * cell.background;
  const int y0 = (row - 1) * cell_height, x0 = (column - 1) * cell_width;
  for (int gy = 0; gy < cell_height; ++gy) {
    const std::uint64_t mask = masks[glyph[static_cast<std::size_t>(gy)]];
    const std::uint64_t line = (ink & mask) | (paper & ~mask);
    std::memcpy(&vm_.pixels[y0 + gy][x0], &line, 8);
  }
}

void machine::put_character(std::uint8_t c) {
  if (vm_.cursor_column > text_columns) new_line();  // the wrap owed by the previous character
  const int row = vm_.cursor_row, column = vm_.cursor_column;
  text_cell& cell = vm_.text[row - 1][column - 1];
  cell.character = c;
  cell.foreground = static_cast<std::uint8_t>(s_->foreground);
  // A character in graphics mode paints its cell on background 0.
  cell.background = static_cast<std::uint8_t>(vm_.mode == graphics_mode ? 0 : s_->background);
  paint_cell(row, column);
  // Past column 80 the cursor waits: the wrap (and any scroll) happens only if more follows,
  // so filling column 80 of row 25 does not scroll the screen.
  vm_.cursor_column = static_cast<std::uint8_t>(column + 1);
}

void machine::new_line() {
  vm_.cursor_column = 1;
  if (vm_.cursor_row < s_->window_bottom) {
    ++vm_.cursor_row;
  } else {
    scroll_window();
    vm_.cursor_row = static_cast<std::uint8_t>(s_->window_bottom);
  }
}

void machine::scroll_window() {
  const int top = s_->window_top, bottom = s_->window_bottom;
  if (bottom > top) {
    std::memmove(&vm_.text[top - 1][0], &vm_.text[top][0],
                 sizeof(text_cell) * text_columns * static_cast<std::size_t>(bottom - top));
    std::memmove(&vm_.pixels[(top - 1) * cell_height][0], &vm_.pixels[top * cell_height][0],
                 static_cast<std::size_t>(screen_width) * cell_height *
                     static_cast<std::size_t>(bottom - top));
  }
  const auto bg = static_cast<std::uint8_t>(vm_.mode == graphics_mode ? 0 : s_->background);
  for (auto& cell : vm_.text[bottom - 1])
    cell = {' ', static_cast<std::uint8_t>(s_->foreground), bg};
  std::memset(&vm_.pixels[(bottom - 1) * cell_height][0], bg,
              static_cast<std::size_t>(screen_width) * cell_height);
}

void machine::print_text(std::string_view text, line_end how) {
  for (char ch : text) {
    const auto c = static_cast<std::uint8_t>(ch);
    if (c == 7) {
      vm_.bell_counter.fetch_add(1, std::memory_order_relaxed);
      continue;
    }
    put_character(c);
  }
  switch (how) {
    case line_end::end_line:
      new_line();
      break;
    case line_end::stay:
      break;
    case line_end::next_zone: {
      const int column = vm_.cursor_column;
      const int next = ((column - 1) / 14 + 1) * 14 + 1;
      if (next > 71)
        new_line();
      else
        vm_.cursor_column = static_cast<std::uint8_t>(next);
      break;
    }
  }
  changed();
}

void machine::clear_screen() {
  if (vm_.mode == graphics_mode &&
      !(s_->view_x1 == 0 && s_->view_y1 == 0 && s_->view_x2 == screen_width - 1 &&
        s_->view_y2 == screen_height - 1)) {
    clear_view();
  } else {
    const auto bg = static_cast<std::uint8_t>(vm_.mode == graphics_mode ? 0 : s_->background);
    for (auto& row : vm_.text)
      for (auto& cell : row) cell = {' ', static_cast<std::uint8_t>(s_->foreground), bg};
    std::memset(vm_.pixels, bg, sizeof vm_.pixels);
  }
  vm_.cursor_row = static_cast<std::uint8_t>(s_->window_top);
  vm_.cursor_column = 1;
  changed();
}

void machine::set_text_window(int top, int bottom) {
  top = std::clamp(top, 1, text_rows);
  bottom = std::clamp(bottom, top, text_rows);
  s_->window_top = top;
  s_->window_bottom = bottom;
  vm_.cursor_row = static_cast<std::uint8_t>(top);
  vm_.cursor_column = 1;
  changed();
}

// ------------------------------------------------------------------------------ numbers

void machine::print_number(float value, line_end how) { print_text(standard_form(value), how); }
void machine::print_number(double value, line_end how) { print_text(standard_form(value), how); }
void machine::print_number(int value, line_end how) {
  print_text(standard_form(static_cast<long long>(value)), how);
}

void machine::print_formatted(std::string_view format, std::initializer_list<format_value> values,
                              line_end how) {
  print_text(picture_form(format, std::span<const format_value>(values.begin(), values.size())),
             how);
}

std::string machine::edit_line(std::size_t capacity, bool echo) {
  if (vm_.cursor_column > text_columns) new_line();
  const int row = vm_.cursor_row, start = vm_.cursor_column;
  line_editor editor(capacity);
  std::size_t shown = 0;  // characters of the echo on the screen
  for (;;) {
    const int k = read_key();
    std::string key(1, static_cast<char>(k));
    if (k == 0) key.push_back(static_cast<char>(read_key()));
    const line_editor::outcome o = editor.press(key);
    if (o == line_editor::outcome::done) break;
    if (o == line_editor::outcome::refused) {
      vm_.bell_counter.fetch_add(1, std::memory_order_relaxed);
      changed();
      continue;
    }
    if (o != line_editor::outcome::edited || !echo) continue;
    const std::string& text = editor.text();
    vm_.cursor_row = static_cast<std::uint8_t>(row);
    vm_.cursor_column = static_cast<std::uint8_t>(start);
    std::string painted = text;
    if (shown > text.size()) painted.append(shown - text.size(), ' ');
    for (char c : painted) put_character(static_cast<std::uint8_t>(c));
    shown = text.size();
    vm_.cursor_column = static_cast<std::uint8_t>(start + static_cast<int>(editor.cursor()));
    changed();
  }
  return editor.text();
}

namespace {
std::size_t line_capacity(int start_column) {
  // Up to column 79, so the echo and the cursor after it stay on the row.
  const int room = text_columns - std::min(start_column, text_columns);
  return std::min<std::size_t>(machine::max_line_length, static_cast<std::size_t>(room));
}
}  // namespace

std::string machine::read_line(std::string_view prompt) {
  for (;;) {
    print_text(prompt, stay);
    print_text("? ", stay);
    if (vm_.cursor_column > text_columns) new_line();
    const std::string typed = edit_line(line_capacity(vm_.cursor_column), true);
    new_line();
    changed();
    line_answer answer = accept_line(typed);
    if (!answer.redo) return answer.text;
    print_text("Redo from start", end_line);
  }
}

std::string machine::read_line() {
  // In graphics mode nothing is echoed: the text would land on the picture.
  const bool echo = vm_.mode != graphics_mode;
  return edit_line(line_capacity(vm_.cursor_column), echo);
}

float machine::read_number(std::string_view prompt) {
  for (;;) {
    print_text(prompt, stay);
    print_text("? ", stay);
    if (vm_.cursor_column > text_columns) new_line();
    const std::string typed = edit_line(line_capacity(vm_.cursor_column), true);
    new_line();
    changed();
    const number_answer answer = accept_number(typed);
    if (!answer.redo) return answer.value;
    print_text("Redo from start", end_line);
  }
}

// ------------------------------------------------------------------------------ keyboard

std::string machine::poll_key() {
  if (s_->pending_scan >= 0) {
    const char scan = static_cast<char>(s_->pending_scan);
    s_->pending_scan = -1;
    return std::string(1, scan);
  }
  if (keys_waiting(vm_) == 0) {
    clock_.empty_poll(vm_.change_counter.load(std::memory_order_relaxed));
    return {};
  }
  clock_.key_found();
  const std::uint8_t first = take_key_byte(vm_);
  std::string key(1, static_cast<char>(first));
  if (first == 0 && keys_waiting(vm_) > 0) key.push_back(static_cast<char>(take_key_byte(vm_)));
  return key;
}

int machine::read_key() {
  if (s_->pending_scan >= 0) {
    const int scan = s_->pending_scan;
    s_->pending_scan = -1;
    return scan;
  }
  if (keys_waiting(vm_) == 0) {
    changed();  // what was drawn before the wait is shown
    clock_.wait_for_key();
  }
  clock_.key_found();
  const std::uint8_t first = take_key_byte(vm_);
  if (first == 0 && keys_waiting(vm_) > 0) s_->pending_scan = take_key_byte(vm_);
  return first;
}

bool machine::key_pressed() {
  if (s_->pending_scan >= 0 || keys_waiting(vm_) > 0) {
    clock_.key_found();
    return true;
  }
  clock_.empty_poll(vm_.change_counter.load(std::memory_order_relaxed));
  return false;
}

// ------------------------------------------------------------------------------ clock, random

namespace {
std::int64_t microseconds(double seconds) {
  return floor_clamped(seconds * 1e6, 0, 366LL * 24 * 3600 * 1000000);
}
}  // namespace

void machine::sleep_seconds(double seconds) { clock_.sleep_us(microseconds(seconds), true); }

void machine::delay_ms(int milliseconds) {
  clock_.sleep_us(static_cast<std::int64_t>(std::max(milliseconds, 0)) * 1000, false);
}

void machine::idle_steps(std::int64_t steps) {
  if (steps > 0) clock_.pace_ns(steps * idle_step_ns);
}

double machine::timer_seconds() {
  const std::int64_t us = clock_.time_of_day_us();
  clock_.timer_read(vm_.change_counter.load(std::memory_order_relaxed));
  return static_cast<double>(us / 10000) / 100.0;
}

float machine::random_unit() {
  // A 32-bit mixing generator; its top 24 bits make a float of [0, 1) exactly.
  std::uint32_t z = (s_->random_state += 0x9E3779B9u);
  z = (z ^ (z >> 16)) * 0x85EBCA6Bu;
  z = (z ^ (z >> 13)) * 0xC2B2AE35u;
  z ^= z >> 16;
  return static_cast<float>(z >> 8) * (1.0f / 16777216.0f);
}

void machine::seed_random(double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  s_->random_state = static_cast<std::uint32_t>(bits ^ (bits >> 32)) * 0x9E3779B1u + 0x7F4A7C15u;
}

// ------------------------------------------------------------------------------ program starts

void machine::fail(start_error e, int operation, int location) {
  char where[32];
  std::snprintf(where, sizeof where, "%04X:%04X", operation & 0xFFFF, location & 0xFFFF);
  print_text(std::string(message_of(e)) + " in module " + module_ + " at address " + where,
             end_line);
  print_text("Hit any key to return to system", stay);
  read_key();
  end_program(1);
}

void machine::run_program(const std::string& file_name, int location) {
  changed();
  const start_error e = host_.start_program(file_name);
  fail(e == start_error::none ? start_error::illegal_function_call : e, 1, location);
}

void machine::run_command(const std::string& command_line, int location) {
  changed();
  const start_error e = host_.run_command(command_line, [this](std::string_view text) {
    // The interpreter's own output, shown as it comes, line by line.
    std::size_t begin = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
      if (i == text.size() || text[i] == '\n') {
        std::string_view piece = text.substr(begin, i - begin);
        if (!piece.empty() && piece.back() == '\r') piece.remove_suffix(1);
        print_text(piece, i == text.size() ? stay : end_line);
        begin = i + 1;
      }
    }
  });
  if (e != start_error::none) fail(e, 2, location);
}

bool machine::program_exists(const std::string& file_name) {
  return host_.program_exists(file_name);
}

void machine::end_program(int code) {
  changed();
  throw program_exit{code};
}

// ------------------------------------------------------------------------------ graphics

void machine::require_graphics() {
  if (!s_->graphics_failed) return;
  set_screen_mode(text_mode);
  print_text(graphics_failure_message, end_line);
  end_program(1);
}

void machine::set_screen_mode(int mode) {
  mode = mode == graphics_mode ? graphics_mode : text_mode;
  if (mode == graphics_mode && vm_.graphics_available == 0) {
    s_->graphics_failed = true;
    require_graphics();
  }
  if (vm_.mode == mode) return;
  vm_.mode = static_cast<std::uint8_t>(mode);
  std::memcpy(vm_.palette, standard_palette, sizeof vm_.palette);
  s_->foreground = mode == graphics_mode ? 15 : 7;
  s_->background = 0;
  s_->draw_colour = s_->foreground;
  s_->window_top = 1;
  s_->window_bottom = 24;
  s_->view_x1 = 0;
  s_->view_y1 = 0;
  s_->view_x2 = screen_width - 1;
  s_->view_y2 = screen_height - 1;
  s_->text_direction = 0;
  clear_screen();
}

void machine::set_view() {
  s_->view_x1 = 0;
  s_->view_y1 = 0;
  s_->view_x2 = screen_width - 1;
  s_->view_y2 = screen_height - 1;
}

void machine::fill_pixels(int x1, int y1, int x2, int y2, std::uint8_t colour) {
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, screen_width - 1);
  y2 = std::min(y2, screen_height - 1);
  for (int y = y1; y <= y2; ++y)
    if (x1 <= x2) std::memset(&vm_.pixels[y][x1], colour, static_cast<std::size_t>(x2 - x1 + 1));
  changed();
}

void machine::set_view(double x1, double y1, double x2, double y2, std::optional<int> fill,
                       std::optional<int> border) {
  int a = 0, b = 0, c = 0, d = 0;
  if (!to_pixel(x1, a) || !to_pixel(y1, b) || !to_pixel(x2, c) || !to_pixel(y2, d)) return;
  if (a > c) std::swap(a, c);
  if (b > d) std::swap(b, d);
  s_->view_x1 = std::clamp(a, 0, screen_width - 1);
  s_->view_y1 = std::clamp(b, 0, screen_height - 1);
  s_->view_x2 = std::clamp(c, 0, screen_width - 1);
  s_->view_y2 = std::clamp(d, 0, screen_height - 1);
  if (fill)
    fill_pixels(s_->view_x1, s_->view_y1, s_->view_x2, s_->view_y2,
                static_cast<std::uint8_t>(std::clamp(*fill, 0, 15)));
  if (border) {
    const auto colour = static_cast<std::uint8_t>(std::clamp(*border, 0, 15));
    const int l = s_->view_x1 - 1, t = s_->view_y1 - 1, r = s_->view_x2 + 1, btm = s_->view_y2 + 1;
    fill_pixels(l, t, r, t, colour);
    fill_pixels(l, btm, r, btm, colour);
    fill_pixels(l, t, l, btm, colour);
    fill_pixels(r, t, r, btm, colour);
  }
}

void machine::clear_view() { fill_pixels(s_->view_x1, s_->view_y1, s_->view_x2, s_->view_y2, 0); }

void machine::set_pixel(int x, int y, int colour) {
  // Relative to the viewport and clipped to it.
  const long long sx = static_cast<long long>(x) + s_->view_x1;
  const long long sy = static_cast<long long>(y) + s_->view_y1;
  if (sx < s_->view_x1 || sx > s_->view_x2 || sy < s_->view_y1 || sy > s_->view_y2) return;
  vm_.pixels[sy][sx] = static_cast<std::uint8_t>(colour);
}

void machine::plot(double x, double y, std::optional<double> colour) {
  require_graphics();
  int px = 0, py = 0;
  if (!to_pixel(x, px) || !to_pixel(y, py)) return;
  set_pixel(px, py, colour ? to_colour(*colour) : s_->draw_colour);
  changed();
}

void machine::draw_line(double x1, double y1, double x2, double y2, std::optional<double> colour,
                        line_shape shape) {
  require_graphics();
  int a = 0, b = 0, c = 0, d = 0;
  if (!to_pixel(x1, a) || !to_pixel(y1, b) || !to_pixel(x2, c) || !to_pixel(y2, d)) return;
  const int ink = colour ? to_colour(*colour) : s_->draw_colour;
  if (shape == line_shape::filled_box) {
    // The box relative to the view, clipped to it.
    const int l = std::max(std::min(a, c) + s_->view_x1, s_->view_x1);
    const int r = std::min(std::max(a, c) + s_->view_x1, s_->view_x2);
    const int t = std::max(std::min(b, d) + s_->view_y1, s_->view_y1);
    const int btm = std::min(std::max(b, d) + s_->view_y1, s_->view_y2);
    if (l <= r && t <= btm) fill_pixels(l, t, r, btm, static_cast<std::uint8_t>(ink));
    changed();
    return;
  }
  if (shape == line_shape::box) {
    draw_line(a, b, c, b, ink);
    draw_line(a, d, c, d, ink);
    draw_line(a, b, a, d, ink);
    draw_line(c, b, c, d, ink);
    return;
  }
  // Bresenham, both ends included. Coordinates are bounded by pixel_limit, so no overflow.
  long long x = a, y = b;
  const long long dx = std::llabs(static_cast<long long>(c) - a);
  const long long dy = -std::llabs(static_cast<long long>(d) - b);
  const int sx = a < c ? 1 : -1, sy = b < d ? 1 : -1;
  long long err = dx + dy;
  for (;;) {
    set_pixel(static_cast<int>(x), static_cast<int>(y), ink);
    if (x == c && y == d) break;
    const long long e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
  changed();
}

void machine::open_graphics() {
  if (vm_.graphics_available == 0) {
    s_->graphics_failed = true;  // reported by the next graphics operation
    return;
  }
  s_->graphics_failed = false;
  if (vm_.mode != graphics_mode) {
    set_screen_mode(graphics_mode);
  } else {
    set_view();
    clear_graphics();
  }
  std::memcpy(vm_.palette, standard_palette, sizeof vm_.palette);
  s_->draw_colour = 15;
  s_->text_direction = 0;
  changed();
}

void machine::close_graphics() {
  s_->graphics_failed = false;
  set_screen_mode(text_mode);
}

void machine::clear_graphics() {
  require_graphics();
  std::memset(vm_.pixels, 0, sizeof vm_.pixels);
  for (auto& row : vm_.text)
    for (auto& cell : row) cell = {' ', static_cast<std::uint8_t>(s_->foreground), 0};
  changed();
}

void machine::set_draw_color(int index) {
  require_graphics();
  s_->draw_colour = std::clamp(index, 0, 15);
}

void machine::draw_rectangle(double x1, double y1, double x2, double y2) {
  draw_line(x1, y1, x2, y2, std::nullopt, line_shape::box);
}

void machine::draw_circle(double x, double y, double radius) {
  require_graphics();
  int cx = 0, cy = 0;
  if (!to_pixel(x, cx) || !to_pixel(y, cy) || std::isnan(radius)) return;
  const long long rx = round_half_away(std::fabs(radius), 0, pixel_limit);
  const long long ry = round_half_away(std::fabs(radius) * pixel_aspect, 0, pixel_limit);
  const int ink = s_->draw_colour;
  auto four = [&](long long px, long long py) {
    for (long long sx : {cx + px, cx - px})
      for (long long sy : {cy + py, cy - py})
        if (sx >= -pixel_limit && sx <= pixel_limit && sy >= -pixel_limit && sy <= pixel_limit)
          set_pixel(static_cast<int>(sx), static_cast<int>(sy), ink);
  };
  if (rx == 0 || ry == 0) {
    draw_line(cx - rx, cy - ry, cx + rx, cy + ry, ink);
    return;
  }
  // Midpoint ellipse, in two regions; doubles keep the large products exact enough.
  const double a2 = static_cast<double>(rx) * rx, b2 = static_cast<double>(ry) * ry;
  long long px = 0, py = ry;
  double d1 = b2 - a2 * ry + 0.25 * a2;
  while (b2 * px < a2 * py) {
    four(px, py);
    if (d1 < 0) {
      d1 += b2 * (2 * px + 3);
    } else {
      d1 += b2 * (2 * px + 3) + a2 * (-2 * py + 2);
      --py;
    }
    ++px;
  }
  double d2 = b2 * (px + 0.5) * (px + 0.5) + a2 * (py - 1.0) * (py - 1.0) - a2 * b2;
  while (py >= 0) {
    four(px, py);
    if (d2 > 0) {
      d2 += a2 * (-2 * py + 3);
    } else {
      d2 += b2 * (2 * px + 2) + a2 * (-2 * py + 3);
      ++px;
    }
    --py;
  }
  changed();
}

void machine::draw_text_at(double x, double y, std::string_view text) {
  require_graphics();
  int x0 = 0, y0 = 0;
  if (!to_pixel(x, x0) || !to_pixel(y, y0)) return;
  const int ink = s_->draw_colour;
  const int n = static_cast<int>(std::min<std::size_t>(text.size(), 4096));
  for (int i = 0; i < n; ++i) {
    const auto& glyph = font_8x8[static_cast<std::uint8_t>(text[static_cast<std::size_t>(i)])];
    for (int gy = 0; gy < 8; ++gy)
      for (int gx = 0; gx < 8; ++gx) {
        if (!(glyph[gy] & (0x80 >> gx))) continue;
        if (s_->text_direction == 0) {
          set_pixel(x0 + 8 * i + gx, y0 + gy, ink);
        } else {
          // Turned a quarter anticlockwise: read upwards, the first character at the bottom of
          // the text's box, whose top left is (x, y).
          set_pixel(x0 + gy, y0 + 8 * (n - 1 - i) + 7 - gx, ink);
        }
      }
  }
  changed();
}

void machine::set_text_style(int, int direction, int) {
  require_graphics();
  s_->text_direction = direction == 1 ? 1 : 0;
}

void machine::set_palette_entry(int index, int value) {
  require_graphics();
  vm_.palette[std::clamp(index, 0, 15)] = static_cast<std::uint8_t>(value & 63);
  changed();
}

// ------------------------------------------------------------------------------ video memory

void reset_video_memory(video_memory& vm) {
  std::memset(static_cast<void*>(&vm), 0, sizeof vm);
  vm.magic = video_memory_magic;
  vm.version = video_memory_version;
  vm.mode = 0;
  vm.cursor_row = 1;
  vm.cursor_column = 1;
  vm.cursor_visible = 1;
  for (auto& row : vm.text)
    for (auto& cell : row) cell = {' ', 7, 0};
  std::memcpy(vm.palette, standard_palette, sizeof vm.palette);
  vm.graphics_available = 1;
  vm.clock = clock_kind::real;
}

}  // namespace platform
