#include "hilbert/hilbert.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "platform/convert.h"
#include "shared/pages.h"
#include "shared/screens.h"

namespace hilbert {

using platform::stay;
using platform::keys::enter_key;
using platform::keys::escape_key;
using shared::text_line;
namespace colour = platform::colour;

namespace {

// Each order in its own colour, bright on black; order 7, the densest, in white (order 0, a
// single point, is never drawn).
constexpr std::array<int, max_order + 1> order_colours = {
    colour::white,     colour::yellow,        colour::light_green, colour::light_cyan,
    colour::light_red, colour::light_magenta, colour::light_blue,  colour::white};

// The four copies of the order before: lower left, upper left, upper right, lower right.
constexpr std::array<int, 4> quarter_colours = {colour::light_red, colour::light_green,
                                                colour::light_cyan, colour::yellow};
constexpr int joint_colour = colour::white;
constexpr int frame_colour = colour::light_grey;
constexpr int cross_colour = colour::dark_grey;

// Places on the drawing screen: the header and legend in the 16 columns left of the square, the
// running count and the cue in the 15 columns right of it, the status under it.
constexpr int legend_row = 16;
// The square ends at x = 512, inside text column 65 (eight pixels a column), so column 66 is the
// first that is clear of the outline.
constexpr int right_column = 66;
constexpr int cue_row = 22, cue_column = 72;
constexpr int status_row = 24, grid_row = 25;

// Pauses this long or longer end early when a key comes, so that a key acts at once even at the
// slowest speed; shorter ones are paid as counting steps, which add up exactly.
constexpr std::int64_t wakeful_pause_us = 20000;

// 4^n is 2^(2n), hence the shift: n = 3 gives 1 << 6 = 64. A negative n would be an undefined
// shift, so the callers bring n into range first.
long long power_of_4(int n) { return 1LL << (2 * n); }

// A string of blanks has no first character to keep, and substr would throw on npos, so that case
// gives the empty string.
std::string trimmed(std::string s) {
  const auto first = s.find_first_not_of(' ');
  const auto last = s.find_last_not_of(' ');
  return first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
}

// A length in sides as the screen prints numbers; every length of an order is exact in decimals.
std::string sides(double length) { return trimmed(platform::standard_form(length)); }

// The line padded with spaces to 79 columns, so that it covers the longer line it replaces.
std::string padded(std::string line) {
  // The max keeps resize from cutting a line that is already longer than 79. The 60 characters of
  // order 1's status line get 19 spaces.
  line.resize(std::max<std::size_t>(line.size(), 79), ' ');
  return line;
}

}  // namespace

// ------------------------------------------------------------------------------ the model

std::vector<cell> curve_cells(int order) {
  // Out of range orders are brought to the nearest valid one, which also bounds the result: the
  // list grows fourfold with each order and ends at 16384 cells.
  order = std::clamp(order, 0, max_order);
  std::vector<cell> cells = {{0, 0}};
  // Order n is four copies of order n - 1 of side h: the lower left copy mirrored in its
  // diagonal (a quarter turn clockwise, walked the other way), the two upper ones as they are,
  // the lower right one mirrored in its other diagonal (a quarter turn anticlockwise).
  for (int n = 1, h = 1; n <= order; ++n, h *= 2) {
    // Here h is the side of the order before and 2h the side of the new one. The four loops run in
    // the order of the path, so swapping them would break the curve.
    std::vector<cell> next;
    next.reserve(cells.size() * 4);
    // Exchanging x and y is the mirroring. For order 2 the cells (0,0) (0,1) (1,1) (1,0) become
    // (0,0) (1,0) (1,1) (0,1), so this copy ends right below (0,2), where the upper left one
    // starts.
    for (const cell c : cells) next.push_back({c.y, c.x});
    for (const cell c : cells) next.push_back({c.x, c.y + h});
    for (const cell c : cells) next.push_back({c.x + h, c.y + h});
    // With h = 2 the first cell (0,0) lands on (3,1), just under (3,2) where the upper right copy
    // ended, and the last cell (1,0) lands on (3,0), the lower right corner.
    for (const cell c : cells) next.push_back({2 * h - 1 - c.y, h - 1 - c.x});
    cells = std::move(next);
  }
  return cells;
}

// A point's copy follows from its index alone, since the copies are walked one after another and
// hold 4^(order - 1) points each. In order 2, point 5 gives 5 / 4 = 1, the upper left.
int quarter_of(std::size_t index, int order) {
  // Order 0 has no copies, and the shift for order - 1 would be negative.
  if (order < 1) return 0;
  // The limit of 3 puts an index past the end of the curve in the last copy, so the result can
  // index quarter_colours.
  return static_cast<int>(std::min<long long>(
      static_cast<long long>(index) / power_of_4(std::min(order, max_order) - 1), 3));
}

// A path through c cells has c - 1 segments. Order 3 gives 64 cells, 63 segments, side 8 and
// length 63 / 8 = 7.875. The divisors are powers of two, so both fractions are exact in a double.
figures figures_of(int order) {
  order = std::clamp(order, 0, max_order);
  figures f{};
  f.cells = power_of_4(order);
  f.segments = f.cells - 1;
  f.side = 1 << order;
  f.segment_length = 1.0 / f.side;
  f.length = static_cast<double>(f.segments) / f.side;
  return f;
}

// Composes the text from figures_of alone, so the numbers shown can't drift from the model.
// show_status pads the result before printing it.
std::string status_line(int order) {
  const figures f = figures_of(order);
  return "Order " + std::to_string(order) + ":  " + std::to_string(f.segments) +
         " segments, each 1/" + std::to_string(f.side) + " of the side, length " + sides(f.length) +
         " sides";
}

// Ends with the length of the order before, for comparison with the status line above it. Order 2
// ends in "order 1: 1.5 sides"; order 1 needs words instead, as a single point has no length to
// show.
std::string grid_line(int order) {
  const figures f = figures_of(order);
  const std::string before = order <= 1 ? "order 0 is a single point"
                                        : "order " + std::to_string(order - 1) + ": " +
                                              sides(figures_of(order - 1).length) + " sides";
  return "All " + std::to_string(f.cells) + " cells of the " + std::to_string(f.side) + " x " +
         std::to_string(f.side) + " grid, once each; " + before;
}

// Used in place of grid_line while the copies are on. For order 1 the copies are points, on which
// a turn can't be seen, so the text doesn't speak of one.
std::string copies_line(int order) {
  const std::string copies = order <= 1 ? " (single points)" : " (the lower two turned)";
  return "Four copies of order " + std::to_string(order - 1) + copies +
         ", joined by 3 white segments";
}

// The 0.5 moves from a cell's corner to its centre, and y is subtracted because cells count
// upwards while pixels count downwards. Cell (0,0) of order 1 gives x = 128 + 0.5 * 384 / 2 = 224
// and y = 307 - 0.5 * 280 / 2 = 237.
pixel screen_point(cell c, int order) {
  const double side = figures_of(order).side;
  const double x = square_left + (c.x + 0.5) * (square_right - square_left) / side;
  const double y = square_bottom - (c.y + 0.5) * (square_bottom - square_top) / side;
  return {static_cast<int>(platform::round_half_away(x, 0, 639)),
          static_cast<int>(platform::round_half_away(y, 0, 349))};
}

// Keeps the sequence of curve_cells, so that points i - 1 and i are the ends of segment i and an
// index here can go to quarter_of.
std::vector<pixel> screen_points(int order) {
  const std::vector<cell> cells = curve_cells(order);
  std::vector<pixel> points;
  points.reserve(cells.size());
  for (const cell c : cells) points.push_back(screen_point(c, order));
  return points;
}

// Shares the time for a whole order among its segments. Order 1 at speed 5 takes 2 seconds over 3
// segments, 666667 microseconds each; at speed 1 the factor is 2^4 = 16, which gives 10666667.
std::int64_t segment_pause_us(int order, int speed) {
  speed = std::clamp(speed, slowest_speed, fastest_speed);
  const long long segments = figures_of(order).segments;
  // The test for no segments also keeps order 0 from dividing by zero below.
  if (speed == fastest_speed || segments == 0) return 0;
  const double order_us =
      (std::clamp(order, 0, max_order) + 1) * 1e6 * std::ldexp(1.0, first_speed - speed);
  return std::llround(order_us / static_cast<double>(segments));
}

// ------------------------------------------------------------------------------ main flow

int entry(platform::machine& m) { return hilbert(m).run(); }

hilbert::hilbert(platform::machine& m) : m_(m) {
  using platform::numbers_kind;
  m_.numbers_columns({{"order", numbers_kind::whole},
                      {"segment", numbers_kind::whole},
                      {"cell x", numbers_kind::whole},
                      {"cell y", numbers_kind::whole},
                      {"pixel x", numbers_kind::whole},
                      {"pixel y", numbers_kind::whole}});
}

void hilbert::note_point(const std::vector<cell>& cells, const std::vector<pixel>& points,
                         std::size_t k) {
  m_.numbers_row({static_cast<double>(order_), static_cast<double>(k),
                  static_cast<double>(cells[k].x), static_cast<double>(cells[k].y),
                  static_cast<double>(points[k].x), static_cast<double>(points[k].y)});
}

int hilbert::run() {
  for (;;) {
    show_title_screen();
    if (key_ == "E") {
      explain();
      continue;
    }
    if (key_ == enter_key) drawing();
    break;  // Esc or Q, on the title screen or the drawing screen
  }
  shared::leave_to_menu(m_, shared::credit_lines::with_last_line);
}

// ------------------------------------------------------------------------------ title screen

void hilbert::show_title_screen() {
  m_.set_screen_mode(platform::text_mode);
  // A text_line reads row, column, colour, text.
  const text_line heading[] = {{4, 32, colour::white, "The HILBERT Curve"}};
  const text_line lines[] = {
      {8, 7, 7, "A line with no width that, order by order, comes closer to every point"},
      {9, 5, 7, "of a square.  Each order is made of four turned copies of the one before,"},
      {10, 5, 7, "and order n visits every cell of a 2^n x 2^n grid exactly once.  Orders"},
      {11, 5, 7, "1 to 7 are drawn segment by segment, each in its own colour, with the"},
      {12, 5, 7, "number of segments and the length the curve reaches inside the square."},
      {15, 6, 7, "Options..."},
      {16, 6, 7, "Enter : draw the next order, 1 to 7; after order 7 it starts again."},
      {17, 6, 7, "Y / N : clear the square before each order (Yes), or keep the last (No)."},
      {18, 6, 7, "C     : draw each order as four Copies of the one before, in colour."},
      {19, 6, 7, "F / S : draw Faster or Slower, speed 1 to 9; at 9 there is no pause."},
      {20, 6, 7, "R     : Re-start at order 1."},
      {21, 6, 7, "E     : Explain the curve, on three pages; here or while drawing.", stay},
      {22, 6, 7, "Q, Esc: Quit, through the credits, back to the suite's menu.", stay},
  };
  // The list names the keys that run() knows how to handle; adding one here needs a branch there.
  key_ = shared::title_screen(m_, {.panel_column = 3, .panel_width = 76, .banner_height = 4},
                              heading, lines, {enter_key, "E", "Q", escape_key});
  shared::erase_cue(m_, 24, 65);
}

// ------------------------------------------------------------------------------ drawing screen

void hilbert::drawing() {
  setup_drawing_screen();
  // The order starts at 1, while the clear choice, the copies view and the speed are members that
  // keep their values from one pass to the next.
  order_ = 1;
  bool clear = true;
  for (;;) {
    // One turn of this loop is one order drawn, completely or until a key stops it, and then one
    // command carried out.
    start_pass(clear);
    std::string key = draw_order();
    // A key that broke off the drawing is handled at once by the chain below; the cue comes up
    // just for an order that ran to its end.
    if (key.empty()) key = wait_command();
    shared::erase_cue(m_, cue_row, cue_column);
    if (key == escape_key || key == "Q") return;
    if (key == enter_key) {
      // After the last order the first comes again, on a cleared square whatever the choice.
      order_ = order_ % max_order + 1;
      // Reads order_ after the step above: 7 % 7 + 1 = 1, so the wrap is seen here and clears the
      // square even when the choice is N.
      clear = clear_choice_ == 'Y' || order_ == 1;
    } else if (key == "R") {
      order_ = 1;
      clear = true;
    } else if (key == "E") {
      explain();
      // The explanation has replaced the picture and the mode, so the frame, the heading and the
      // legend must be built anew.
      setup_drawing_screen();  // then the same order again
      clear = true;
    } else if (key == "C") {
      copies_ = !copies_;
      show_copies_choice();
      clear = clear_choice_ == 'Y';  // the same order again, in the other view
    }
  }
}

// Draws what stays the same from order to order. The header and the status lines are left to
// start_pass, which writes them for each pass.
void hilbert::setup_drawing_screen() {
  m_.clear_screen();
  m_.set_screen_mode(platform::graphics_mode);
  m_.set_view();
  m_.set_cursor(std::nullopt, std::nullopt, 0);
  m_.draw_line(square_left, square_top, square_right, square_bottom, frame_colour,
               platform::line_shape::box);
  m_.set_colours(colour::white);
  shared::print_at(m_, 1, 1, "HILBERT curve", stay);
  m_.set_colours(colour::light_grey);
  shared::print_at(m_, 1, right_column, "Segment", stay);
  draw_legend();
}

// Printed in three pieces because the digit has the colour of its order. Orders have one digit, so
// the new text covers the old one exactly.
void hilbert::draw_header() {
  m_.set_colours(colour::white);
  shared::print_at(m_, 2, 1, "Order ", stay);
  m_.set_colours(order_colours[static_cast<std::size_t>(order_)]);
  m_.print_text(std::to_string(order_), stay);
  m_.set_colours(colour::white);
  m_.print_text(" of " + std::to_string(max_order), stay);
}

// Fills rows 16 to 22. The parts that change have methods of their own, so that a key can redraw
// its line without touching the rest.
void hilbert::draw_legend() {
  show_clear_choice();
  show_copies_choice();
  shared::print_hot_label(m_, legend_row + 2, 1, "Faster/", 0, colour::black, stay);
  // "Faster/" takes columns 1 to 7, so this label continues at 8.
  shared::print_hot_label(m_, legend_row + 2, 8, "Slower", 0, colour::black, stay);
  show_speed();
  shared::print_hot_label(m_, legend_row + 4, 1, "Re-start", 0, colour::black, stay);
  shared::print_hot_label(m_, legend_row + 5, 1, "Explain", 0, colour::black, stay);
  shared::print_hot_label(m_, legend_row + 6, 1, "Quit", 0, colour::black, stay);
}

// The text is the same for both choices and just the colours change, so it can be printed over
// itself.
void hilbert::show_clear_choice() {
  // As on the Koch picture: the letter of the choice in force is the bright one.
  const bool yes = clear_choice_ == 'Y';
  m_.set_colours(colour::light_grey);
  shared::print_at(m_, legend_row, 1, "Clear : ", stay);
  m_.set_colours(yes ? colour::white : colour::light_grey);
  m_.print_text("Y", stay);
  m_.set_colours(colour::light_grey);
  m_.print_text("es/", stay);
  m_.set_colours(yes ? colour::light_grey : colour::white);
  m_.print_text("N", stay);
  m_.set_colours(colour::light_grey);
  m_.print_text("o", stay);
}

void hilbert::show_copies_choice() {
  shared::print_hot_label(m_, legend_row + 1, 1, "Copies : ", 0, colour::black, stay);
  m_.set_colours(copies_ ? colour::white : colour::light_grey);
  // The slash is printed with the word that is not in force, so that it stays grey. Both forms are
  // six characters wide and cover each other.
  m_.print_text(copies_ ? "on" : "on/", stay);
  m_.set_colours(copies_ ? colour::light_grey : colour::white);
  m_.print_text(copies_ ? "/off" : "off", stay);
}

// The speed is held within 1 to 9, one digit, so nothing of the old line is left over.
void hilbert::show_speed() {
  m_.set_colours(colour::light_grey);
  shared::print_at(m_, legend_row + 3, 3, "speed ", stay);
  m_.set_colours(colour::white);
  m_.print_text(std::to_string(speed_), stay);
  m_.set_colours(colour::light_grey);
  m_.print_text(" of " + std::to_string(fastest_speed), stay);
}

void hilbert::show_status() {
  m_.set_colours(colour::white);
  // Without the padding, the end of order 7's longer line would still show when order 1 comes
  // again.
  shared::print_at(m_, status_row, 1, padded(status_line(order_)), stay);
  m_.set_colours(colour::light_grey);
  shared::print_at(m_, grid_row, 1, padded(copies_ ? copies_line(order_) : grid_line(order_)),
                   stay);
}

// The order matters inside the square: first the clearing, then the quarter lines, and the curve
// last, from draw_order, so that it lies on top.
void hilbert::start_pass(bool clear) {
  if (clear) clear_square();
  if (copies_) draw_quarter_lines();
  draw_header();
  show_status();
}

void hilbert::clear_square() {
  // One pixel in from each edge, which spares the outline; that is drawn just once, by
  // setup_drawing_screen.
  m_.draw_line(square_left + 1, square_top + 1, square_right - 1, square_bottom - 1, colour::black,
               platform::line_shape::filled_box);
}

void hilbert::draw_quarter_lines() {
  // The middle is x = 320, y = 167. It falls on the border between cells, so segments inside a
  // copy stay off these lines and the three joining ones cross them.
  const int middle_x = (square_left + square_right) / 2;
  const int middle_y = (square_top + square_bottom) / 2;
  m_.draw_line(middle_x, square_top + 1, middle_x, square_bottom - 1, cross_colour);
  m_.draw_line(square_left + 1, middle_y, square_right - 1, middle_y, cross_colour);
}

// Colours the segment that ends at point `to`, which must be at least 1 because its start is to -
// 1. In order 2, the segment to point 4 runs from copy 3 / 4 = 0 to copy 4 / 4 = 1 and is white;
// the one to point 5 stays in copy 1.
int hilbert::segment_colour(std::size_t to) const {
  if (!copies_) return order_colours[static_cast<std::size_t>(order_)];
  const int from_quarter = quarter_of(to - 1, order_), to_quarter = quarter_of(to, order_);
  // A segment inside one copy takes that copy's colour; the three that join copies are white.
  return from_quarter == to_quarter ? quarter_colours[static_cast<std::size_t>(to_quarter)]
                                    : joint_colour;
}

std::string hilbert::draw_order() {
  const std::vector<pixel> points = screen_points(order_);
  const std::vector<cell> cells = curve_cells(order_);
  const auto segments = static_cast<long long>(points.size()) - 1;
  hurry_ = false;
  note_point(cells, points, 0);
  if (copies_ && order_ == 1) {
    // The copies of order 0 are single points: mark them, each in its copy's colour.
    for (std::size_t i = 0; i < points.size(); ++i) {
      const pixel p = points[i];
      m_.draw_line(p.x - 2, p.y - 2, p.x + 2, p.y + 2, quarter_colours[i],
                   platform::line_shape::filled_box);
    }
  }
  show_count(0, segments);
  for (long long k = 1; k <= segments; ++k) {
    if (std::string key = drawing_key(); !key.empty()) return key;
    const auto to = static_cast<std::size_t>(k);
    m_.draw_line(points[to - 1].x, points[to - 1].y, points[to].x, points[to].y,
                 segment_colour(to));
    note_point(cells, points, to);
    // The count follows every segment that is paused on, else every 64th.
    const bool paced = !hurry_ && segment_pause_us(order_, speed_) >= 1000;
    if (k == segments || paced || (!hurry_ && k % 64 == 0)) show_count(k, segments);
    if (k < segments && !hurry_ && !pause_after_segment()) {
      if (std::string key = drawing_key(); !key.empty()) return key;
    }
  }
  return {};
}

bool hilbert::pause_after_segment() {
  const std::int64_t us = segment_pause_us(order_, speed_);
  // At speed 5, order 3 pauses 63492 microseconds and sleeps here, while order 4 pauses 19608 and
  // takes the counting steps below.
  if (us >= wakeful_pause_us) {
    m_.sleep_seconds(static_cast<double>(us) / 1e6);
    return !m_.key_pressed();
  }
  // Microseconds become nanoseconds before the division, which keeps more of the value than
  // dividing first. At speed 9 this comes to 0 steps.
  m_.idle_steps(us * 1000 / platform::idle_step_ns);
  return true;
}

// Takes one key at a time. Speed and clear keys are used up here, unknown ones are dropped, and
// just those that drawing() acts on are passed up.
std::string hilbert::drawing_key() {
  const std::string key = platform::upper(m_.poll_key());
  if (key.empty() || adjust(key)) return {};
  if (key == enter_key) {
    hurry_ = true;  // the rest of this order at once; the next Enter goes on to the next order
    return {};
  }
  if (key == escape_key || key == "Q" || key == "R" || key == "E" || key == "C") return key;
  return {};
}

// Shared by drawing_key and wait_command, so these four keys work alike during an order and at the
// cue.
bool hilbert::adjust(const std::string& key) {
  if (key == "F" || key == "S") {
    // At either end of the range the key still counts as used, but the speed stays where it is.
    speed_ = std::clamp(speed_ + (key == "F" ? 1 : -1), slowest_speed, fastest_speed);
    show_speed();
    return true;
  }
  if (key == "Y" || key == "N") {
    // Takes effect when drawing() next decides on clearing; the order on the screen is not
    // touched.
    clear_choice_ = key[0];
    show_clear_choice();
    return true;
  }
  return false;
}

void hilbert::show_count(long long drawn, long long segments) {
  char text[64];
  // Both numbers fill five places, enough for 16383, so the text is 14 characters wide at each
  // step and covers the one before.
  std::snprintf(text, sizeof text, "%5lld of %-5lld", drawn, segments);
  m_.set_colours(colour::white);
  shared::print_at(m_, 2, right_column, text, stay);
}

std::string hilbert::wait_command() {
  m_.set_colours(colour::white);
  shared::show_cue(m_, cue_row, cue_column);
  for (;;) {
    const std::string key = platform::upper(m_.poll_key());
    // A key handled by adjust keeps the cue up and the wait going, so the speed can be set between
    // orders.
    if (key.empty() || adjust(key)) continue;
    // The same keys as in drawing_key, with Enter added: here it means the next order.
    if (key == enter_key || key == escape_key || key == "Q" || key == "R" || key == "E" ||
        key == "C")
      return key;
  }
}

// ------------------------------------------------------------------------------ explanation

namespace {

// Entries read row, column, colour, text. The lines have to stay inside the frame in columns 1 and
// 80 and above row 24, where the page number goes.
const text_line page_1[] = {
    {3, 28, 3, "A Line That Fills a Square"},
    {5, 5, 7, "A line has length but no width; a square has area.  Yet there are curves"},
    {6, 3, 7, "that, drawn finer and finer, come as close as you like to every point of a"},
    {7, 3, 7, "square.  The Hilbert curve is one of them."},
    {9, 5, 7, "Order 1 is a path through the four cells of a 2 x 2 grid: up, across and"},
    {10, 3, 7, "down.  Order 2 passes through the 16 cells of a 4 x 4 grid, order 3 through"},
    {11, 3, 7, "the 64 cells of an 8 x 8 grid, and order n through all 4^n cells of a"},
    {12, 3, 7, "2^n x 2^n grid, each cell exactly once, one cell to the next.  So no point"},
    {13, 3, 7, "of the square is farther from the curve than the width of one cell."},
    {15, 5, 7, "As the order grows, every point of the curve moves less and less from one"},
    {16, 3, 7, "order to the next, and the curves settle down to one limit curve.  That"},
    {17, 3, 7, "limit is a single unbroken line, and it passes through every point of the"},
    {18, 3, 7, "square.  Curves like it are called space-filling curves."},
    {21, 12, 11, "In the limit, one unbroken line passes through every point"},
    {22, 12, 11, "of the square: a line that fills an area."},
};

// The lengths quoted here are those of figures_of: 3 / 2 = 1.5, 15 / 4 = 3.75 and 63 / 8 = 7.875.
const text_line page_2[] = {
    {3, 31, 3, "Four Turned Copies"},
    {5, 5, 7, "One rule builds each order from the one before.  Shrink order n-1 to half"},
    {6, 3, 7, "its size and put four copies of it in the four quarters of the square."},
    {7, 3, 7, "The two upper copies stand as they are.  The lower left copy is turned a"},
    {8, 3, 7, "quarter turn clockwise and the lower right one a quarter turn"},
    {9, 3, 7, "anticlockwise, so that the path enters the square at its lower left corner"},
    {10, 3, 7, "and leaves it at the lower right, as order 1 does.  Three short segments"},
    {11, 3, 7, "join the copies: up on the left, across at the top, down on the right."},
    {12, 3, 7, "Press C in the drawing to see the copies, each in a colour of its own."},
    {14, 5, 7, "Counting gives the figures of the status line.  Order n has four times the"},
    {15, 3, 7, "segments of order n-1, and 3 more: 4^n - 1 segments, each 1/2^n of the"},
    {16, 3, 7, "side.  So the curve is (4^n - 1) / 2^n sides long: 1.5 at order 1, 3.75"},
    {17, 3, 7, "at order 2, 7.875 at order 3, and almost 128 at order 7."},
    {19, 5, 7, "Every order is about twice as long as the one before, so the length grows"},
    {20, 3, 7, "without bound, and yet the curve never leaves the square."},
    {22, 16, 11, "An endless length inside a fixed area."},
};

const text_line page_3[] = {
    {3, 19, 3, "Dimension 2, and Where Such Orders Are Used"},
    {5, 5, 7, "The Koch curve is made of 4 copies of itself, each 1/3 of its size.  Its"},
    {6, 3, 7, "dimension d solves 4 = 3^d, so d = log 4 / log 3 = 1.26: more than a line"},
    {7, 3, 7, "(1), less than an area (2).  The Hilbert curve is made of 4 copies, each"},
    {8, 3, 7, "1/2 of its size: 4 = 2^d gives d = 2, the dimension of the square itself."},
    {9, 3, 7, "In the limit the curve is as big as the area it fills."},
    {11, 5, 7, "Orders like this one are used wherever the points of a plane must be put"},
    {12, 3, 7, "in a line.  A picture scanned along the curve, instead of row after row,"},
    {13, 3, 7, "meets neighbouring pixels close together, which helps to compress it and"},
    {14, 3, 7, "to spread the dots of a printed grey evenly.  Data about places, such as"},
    {15, 3, 7, "the cells of a map or the pixels of an image, kept in memory in this order"},
    {16, 3, 7, "have their neighbours stored near each other, so a computer fetches them"},
    {17, 3, 7, "together; databases use the same order to find things by their position."},
    {19, 5, 7, "Points close together along the curve are always close in the square."},
    {20, 3, 7, "The opposite is not always so: two cells side by side across the middle"},
    {21, 3, 7, "line of the square can lie far apart along the curve."},
};

}  // namespace

void hilbert::explain() {
  m_.set_screen_mode(platform::text_mode);
  m_.set_cursor(std::nullopt, std::nullopt, 0);
  // Enter, Space and Esc all turn the page; Esc does not leave the explanation early.
  shared::show_pages(m_, {page_1, page_2, page_3});
}

}  // namespace hilbert
