#include "kochdraw/kochdraw.h"

#include <cmath>
#include <numbers>
#include <string>

#include "platform/convert.h"
#include "shared/pages.h"
#include "shared/screens.h"

namespace kochdraw {

using platform::keys::enter;
using platform::keys::escape;
using shared::text_line;
namespace colour = platform::colour;

namespace {

constexpr double pi = std::numbers::pi;

// The initiator: a triangle 300 units wide and 260 high, walked clockwise from the lower left
// corner, so that the generator's left turn puts every bump on the outside.
struct side {
  double x1, y1, x2, y2;
};
constexpr side initiator[] = {
    {-150, -75, 0, 185},
    {0, 185, 150, -75},
    {150, -75, -150, -75},
};

// The explanation's two text pages, one line per row from column 1. A paragraph's first line
// starts four spaces in, its other lines two.
const text_line page_1[] = {
    {7, 1, colour::black, "    Some curves stay just as wrinkled however far you enlarge them."},
    {9, 1, colour::black,
     "    Here is the oldest recipe for one. Start with a triangle whose three sides"},
    {10, 1, colour::black,
     "  are of equal length. On the middle third of every side put a new triangle,"},
    {11, 1, colour::black,
     "  one third the size of the first, pointing outwards. The triangle has turned"},
    {12, 1, colour::black, "  into a six-pointed star with twelve sides."},
    {14, 1, colour::black,
     "    Now do the same again: each of the twelve sides gets a small triangle on"},
    {15, 1, colour::black,
     "  its middle third, and the star grows forty-eight sides. Then do it again, and"},
    {16, 1, colour::black,
     "  again, each time with triangles one third the size of the last ones."},
    {18, 1, colour::black,
     "    Step after step the outline grows more delicate. Its bumps carry smaller"},
    {19, 1, colour::black,
     "  bumps, and those carry smaller ones still, until the eye can no longer follow"},
    {20, 1, colour::black,
     "  them. The shape that this endless process aims at is the Koch curve, also"},
    {21, 1, colour::black,
     "  called the Koch snowflake. The program draws its first eight steps; the curve"},
    {22, 1, colour::black, "  itself is what you would see if you never stopped."},
};

const text_line page_2[] = {
    {7, 1, colour::black,
     "    The Koch curve is a strange object. It is a closed loop that never crosses"},
    {8, 1, colour::black,
     "  itself, because every new triangle is too small to reach its neighbours. It"},
    {9, 1, colour::black,
     "  encloses a finite area: the whole snowflake stays inside a circle drawn"},
    {10, 1, colour::black,
     "  around the first triangle (press C on the picture to see it). Yet its length"},
    {11, 1, colour::black,
     "  is infinite. Each step makes the outline 4/3 as long as before, and growing"},
    {12, 1, colour::black,
     "  by 4/3 again and again has no limit: after eight steps the outline is almost"},
    {13, 1, colour::black, "  ten times as long as the triangle, and it never stops growing."},
    {15, 1, colour::black,
     "    An infinitely long line around a finite area: that is a fractal curve."},
    {17, 1, colour::black, "  - from the chaoslab notes on fractal curves"},
    {19, 1, colour::black,
     "    Mathematicians measure how irregular a shape is by its \"fractal dimension\"."},
    {20, 1, colour::black,
     "  A straight line has dimension 1 and a flat square dimension 2. The Koch"},
    {21, 1, colour::black,
     "  curve, more than a line and less than a surface, has a dimension of about"},
    {22, 1, colour::black, "  1.26: the larger the number, the more wrinkled the shape."},
};

}  // namespace

// ------------------------------------------------------------------------------ the model

int screen_x(double x) {
  return static_cast<int>(
      platform::round_half_away(x + 320, -platform::pixel_limit, platform::pixel_limit));
}

int screen_y(double y) {
  return static_cast<int>(
      platform::round_half_away(175 - 0.729 * y, -platform::pixel_limit, platform::pixel_limit));
}

double segment_heading(double x1, double y1, double x2, double y2) {
  if (x2 - x1 == 0) return y1 < y2 ? 90 : 270;
  double heading = std::atan((y2 - y1) / (x2 - x1)) * 180 / pi;
  if (x2 < x1) heading = heading + 180;
  return heading;
}

void turtle::turtle_step() {
  const double radians = heading * pi / 180;
  pen_x = pen_x + step_length * std::cos(radians);
  pen_y = pen_y + step_length * std::sin(radians);
}

void walk_generator(turtle& t, double x1, double y1, double x2, double y2, generator_points_row& px,
                    generator_points_row& py) {
  t.step_length = std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1)) / 3;
  t.heading = segment_heading(x1, y1, x2, y2);
  px[0] = x1;
  py[0] = y1;
  px[4] = x2;
  py[4] = y2;
  t.pen_x = x1;
  t.pen_y = y1;
  t.turtle_step();
  px[1] = t.pen_x;
  py[1] = t.pen_y;
  t.turtle_turn(60);
  t.turtle_step();
  px[2] = t.pen_x;
  py[2] = t.pen_y;
  t.turtle_turn(-120);
  t.turtle_step();
  px[3] = t.pen_x;
  py[3] = t.pen_y;
}

// ------------------------------------------------------------------------------ the curve

koch_curve::koch_curve(platform::machine& m) : m_(m) {
  using platform::numbers_kind;
  m_.numbers_columns({{"level", numbers_kind::whole},
                      {"segments", numbers_kind::whole},
                      {"segment", numbers_kind::whole},
                      {"segment length", numbers_kind::real},
                      {"perimeter", numbers_kind::real},
                      {"corner x", numbers_kind::real},
                      {"corner y", numbers_kind::real},
                      {"pixel x", numbers_kind::whole},
                      {"pixel y", numbers_kind::whole}});
  fill_model();
}

void koch_curve::start_numbers() {
  // Each side grows by 4/3 a level; the sides of the initiator differ by a little.
  double sides = 0;
  for (int i = 0; i < initiator_sides_; ++i) {
    const auto s = static_cast<std::size_t>(i);
    const double dx = init_x2_[s] - init_x1_[s], dy = init_y2_[s] - init_y1_[s];
    sides += std::sqrt(dx * dx + dy * dy);
  }
  level_perimeter_ = sides * std::pow(4.0 / 3.0, level);
  level_segments_ = initiator_sides_;
  for (int l = 0; l < level; ++l) level_segments_ *= generator_points_ - 1;
  corner_ = 0;
}

void koch_curve::note_corner(double x, double y, double length) {
  ++corner_;
  m_.numbers_row({static_cast<double>(level), static_cast<double>(level_segments_),
                  static_cast<double>(corner_), length, level_perimeter_, x, y,
                  static_cast<double>(screen_x(x)), static_cast<double>(screen_y(y))});
}

void koch_curve::fill_model() {
  level = 0;
  generator_points_ = 5;
  initiator_sides_ = 3;
  for (std::size_t i = 0; i < std::size(initiator); ++i) {
    init_x1_[i] = initiator[i].x1;
    init_y1_[i] = initiator[i].y1;
    init_x2_[i] = initiator[i].x2;
    init_y2_[i] = initiator[i].y2;
  }
}

void koch_curve::draw_koch_segment(double x1, double y1, double x2, double y2, std::int16_t depth) {
  depth = static_cast<std::int16_t>(depth - 1);
  generator_points_row px{}, py{};
  walk_generator(turtle_, x1, y1, x2, y2, px, py);
  const int last = generator_points_ - 2;
  if (depth > 0) {
    for (int i = 0; i <= last; ++i) {
      draw_koch_segment(px[i], py[i], px[i + 1], py[i + 1], depth);
      // A waiting key ends the segment after this child; it stays for the key loop.
      if (m_.key_pressed()) i = last;
    }
  } else {
    // The bottom level: the four lines always go together, with no key test.
    for (int i = 0; i <= last; ++i) {
      m_.draw_line(screen_x(px[i]), screen_y(py[i]), screen_x(px[i + 1]), screen_y(py[i + 1]));
      ++lines_drawn_;
      note_corner(px[i], py[i], turtle_.step_length);
    }
  }
}

void koch_curve::draw_level_header(char current_digit, char previous_digit) {
  m_.set_draw_colour(colour::white);
  m_.draw_text_at(0, 0, "KOCH snowflake");
  m_.set_draw_colour(colour::black);
  m_.draw_text_at(0, 10, std::string_view(&previous_digit, 1));
  m_.set_draw_colour(colour::white);
  m_.draw_text_at(0, 10, std::string_view(&current_digit, 1));
  m_.draw_text_at(20, 10, "of 8");
}

void koch_curve::draw_initiator_lines() {
  for (int i = 0; i < initiator_sides_; ++i) {
    const auto s = static_cast<std::size_t>(i);
    m_.draw_line(screen_x(init_x1_[s]), screen_y(init_y1_[s]), screen_x(init_x2_[s]),
                 screen_y(init_y2_[s]));
  }
}

void koch_curve::draw_initiator(char current_digit) {
  m_.set_draw_colour(colour::black);
  m_.draw_text_at(0, 10, std::string_view(&current_digit, 1));
  m_.draw_text_at(20, 10, "of 8");
  m_.set_draw_colour(colour::white);
  m_.draw_text_at(0, 10, "Initiator");
  // The corners through the screen mapping: (170, 230), (320, 40), (470, 230).
  draw_initiator_lines();
  start_numbers();
  for (int i = 0; i < initiator_sides_; ++i) {
    const auto s = static_cast<std::size_t>(i);
    const double dx = init_x2_[s] - init_x1_[s], dy = init_y2_[s] - init_y1_[s];
    note_corner(init_x1_[s], init_y1_[s], std::sqrt(dx * dx + dy * dy));
  }
}

void koch_curve::draw_level() {
  start_numbers();
  // No key test between sides: a stopped pass still enters every side once.
  for (int i = 0; i < initiator_sides_; ++i) {
    const auto s = static_cast<std::size_t>(i);
    draw_koch_segment(init_x1_[s], init_y1_[s], init_x2_[s], init_y2_[s], level);
  }
}

void koch_curve::erase_initiator_label() {
  m_.set_draw_colour(colour::black);
  m_.draw_text_at(0, 10, "Initiator");
}

void koch_curve::erase_initiator() {
  m_.set_draw_colour(colour::black);
  draw_initiator_lines();
  erase_initiator_label();
  m_.set_draw_colour(colour::white);
}

// ------------------------------------------------------------------------------ the pass loop

const pause_table& pauses_of(std::string_view build) {
  return build == "kochdrawb" ? build_b_pauses : build_a_pauses;
}

int entry(platform::machine& m) { return kochdraw(m, pauses_of(m.module_name())).run(); }

kochdraw::kochdraw(platform::machine& m, const pause_table& pauses)
    : m_(m), pauses_(pauses), curve_(m) {}

int kochdraw::run() {
  start();
  for (;;) {
    draw_pass();
    key_loop();
    // After a level-0 pass this takes the label away, and with "y" the triangle too.
    if (curve_.level == 1 && clear_choice_ == 'y') {
      curve_.erase_initiator();
    } else {
      curve_.erase_initiator_label();
    }
    if (command_key_ == escape) break;
  }
  m_.close_graphics();
  return 0;
}

void kochdraw::start() {
  shared::show_source_credits(m_, "The KOCH Snowflake", 31, 16);
  curve_.fill_model();
  m_.open_graphics();  // 640 x 350, sixteen colours; a failure ends the program at the next step
  clear_choice_ = 'y';
}

void kochdraw::draw_pass() {
  if (clear_choice_ == 'y') m_.clear_graphics();
  // The digits are worked out before the wrap-around, so level 9 erases "8" and shows "1".
  current_digit_ = static_cast<char>(curve_.level + 48);
  previous_digit_ = static_cast<char>(curve_.level + 47);
  if (curve_.level > 8) curve_.level = 0;
  if (current_digit_ == '9') {
    current_digit_ = '1';
    m_.clear_graphics();  // the initiator after level 8 comes on a clear screen, whatever the
                          // choice
  }
  curve_.draw_level_header(current_digit_, previous_digit_);
  draw_legend();
  // Lines are always solid and one pixel wide on this screen; only the colour is set.
  m_.set_draw_colour(colour::white);
  if (curve_.level == 0) {
    curve_.draw_initiator(current_digit_);
  } else {
    curve_.draw_level();
  }
  curve_.level = static_cast<std::int16_t>(curve_.level + 1);
}

void kochdraw::key_loop() {
  // Only lower-case letters are commands; an extended key is two keys, the leading 0 ignored.
  do {
    m_.draw_text_at(565, 330, "<Enter>");
    command_key_ = m_.read_key();
    if (command_key_ == 'y' || command_key_ == 'n') clear_choice_ = static_cast<char>(command_key_);
    show_clear_choice();
    if (command_key_ == 'r') {
      m_.clear_graphics();
      curve_.level = 0;
      command_key_ = enter;
    }
    if (command_key_ == 'e') {
      explain_koch();
      curve_.level = static_cast<std::int16_t>(curve_.level - 1);  // the same level again
    }
    if (command_key_ == 'c') toggle_circle();
  } while (command_key_ != enter && command_key_ != escape && command_key_ != 'e');
}

void kochdraw::draw_text(int x, int y, std::string_view text, int colour) {
  m_.set_draw_colour(colour);
  m_.draw_text_at(x, y, text);
}

void kochdraw::draw_legend() {
  draw_text(0, 300, "Clear screen : ", colour::light_grey);
  draw_text(120, 300, "Y", colour::white);
  draw_text(128, 300, "es/", colour::light_grey);
  draw_text(154, 300, "N", colour::light_grey);
  draw_text(163, 300, "o", colour::light_grey);
  const bool yes = clear_choice_ == 'y';
  if (yes || clear_choice_ == 'n') {
    draw_text(120, 300, "Y", yes ? colour::white : colour::light_grey);
    draw_text(154, 300, "N", yes ? colour::light_grey : colour::white);
  }
  draw_text(0, 310, "R", colour::white);
  draw_text(10, 310, "e-start", colour::light_grey);
  draw_text(0, 320, "E", colour::white);
  draw_text(10, 320, "xplain", colour::light_grey);
  draw_text(0, 330, "C", colour::white);
  draw_text(8, 330, "ircle", colour::light_grey);
}

void kochdraw::show_clear_choice() {
  const bool yes = clear_choice_ == 'y';
  if (yes || clear_choice_ == 'n') {
    draw_text(120, 300, "Y", yes ? colour::white : colour::light_grey);
    draw_text(154, 300, "N", yes ? colour::light_grey : colour::white);
  }
  m_.set_draw_colour(colour::white);
}

void kochdraw::toggle_circle() {
  // Round the centre of the triangle on the screen, close to its corners. The flag outlives a
  // clear screen, so a C after a clear may draw in black.
  m_.set_draw_colour(circle_flag_ ? colour::white : colour::black);
  m_.draw_circle(320, 167, 170);
  m_.set_draw_colour(colour::white);
  circle_flag_ = !circle_flag_;
}

// ------------------------------------------------------------------------------ the explanation

void kochdraw::explain_koch() {
  m_.close_graphics();
  m_.set_colours(colour::blue, colour::light_grey);
  m_.clear_screen();
  draw_title_panel("Fractal Curves");
  shared::print_lines(m_, page_1, colour::light_grey);
  wait_enter_text();
  m_.clear_screen();
  draw_title_panel("Fractal Curves");
  shared::print_lines(m_, page_2, colour::light_grey);
  wait_enter_text();
  m_.open_graphics();
  m_.clear_graphics();
  draw_generator_page();
  m_.clear_graphics();
}

void kochdraw::draw_title_panel(std::string_view title) {
  shared::draw_panel(m_, 2, 3, 75, 4, colour::blue);
  m_.set_colours(colour::white, colour::blue);
  m_.set_cursor(3, (80 - static_cast<int>(title.size())) / 2);
  m_.print_text(title, platform::end_line);
  m_.set_colours(colour::black, colour::light_grey);
  m_.set_cursor(7, 1);
}

void kochdraw::wait_enter_text() {
  m_.set_cursor(24, 70);
  m_.print_text("<Enter>", platform::stay);
  // Only Enter turns the page; Esc too is read and dropped.
  while (m_.read_key() != enter) {
  }
}

void kochdraw::wait_enter_graphics() {
  draw_text(565, 330, "<Enter>", colour::white);
  while (m_.read_key() != enter) {
  }
  // The cue turns dark grey: it has been answered.
  draw_text(565, 330, "<Enter>", colour::dark_grey);
  m_.set_draw_colour(colour::white);
}

void kochdraw::draw_generator_page() {
  draw_text(70, 147, "Generator =", colour::white);
  draw_generator_shape(150, 100);
  m_.draw_text_at(70, 247, "Initiator =");
  m_.draw_line(250, 250, 550, 250);
  m_.set_draw_colour(colour::white);
  wait_enter_graphics();
  show_thirds();
  wait_enter_graphics();
  slide_generator();
  wait_enter_graphics();
}

void kochdraw::draw_generator_shape(int base, int tip) {
  m_.draw_line(250, base, 350, base);
  m_.draw_line(350, base, 400, tip);
  m_.draw_line(400, tip, 450, base);
  m_.draw_line(450, base, 550, base);
}

void kochdraw::pause(int milliseconds) {
  if (milliseconds > 0) m_.delay_ms(milliseconds);
}

void kochdraw::show_thirds() {
  // Two dotted lines grow downwards through both shapes and cut them into thirds.
  for (int step = 1; step <= 40; ++step) {
    pause(pauses_.thirds_before_dots);
    const int y = 90 + 5 * (step - 1);
    m_.plot(350, y, colour::white);
    m_.plot(450, y, colour::white);
    pause(pauses_.thirds_after_dots);
  }
  m_.set_draw_colour(colour::white);
  m_.draw_text_at(300, 80, "1/3");
  pause(50);
  m_.draw_text_at(400, 80, "1/3");
  pause(50);
  m_.draw_text_at(500, 80, "1/3");
  pause(75);
}

void kochdraw::slide_generator() {
  // The generator slides down onto the initiator, one pixel a step; the dots of the guide lines
  // that it wipes out are put back once it has passed them.
  int base = 150, dot_row = 150;
  for (int step = 1; step <= 101; ++step) {
    pause(pauses_.slide_step_start);
    if (step % 5 == 0) {
      m_.plot(350, dot_row, colour::white);
      m_.plot(450, dot_row, colour::white);
      dot_row += 5;
    }
    m_.set_draw_colour(colour::black);
    draw_generator_shape(base - 1, base - 51);
    m_.set_draw_colour(colour::white);
    draw_generator_shape(base, base - 50);
    base += 1;
    pause(pauses_.slide_step_end);
  }
  // The initiator's middle third goes: the initiator has become the generator.
  m_.set_draw_colour(colour::black);
  m_.draw_line(350, 250, 450, 250);
  m_.set_draw_colour(colour::white);
}

}  // namespace kochdraw
