#include "pixeltrack/pixeltrack.h"

#include <cmath>
#include <limits>

#include "platform/convert.h"
#include "shared/pages.h"
#include "shared/screens.h"

namespace pixeltrack {

using platform::end_line;
using platform::graphics_mode;
using platform::next_zone;
using platform::stay;
using platform::text_mode;
using shared::text_line;
namespace colour = platform::colour;

// ------------------------------------------------------------------------------ arithmetic

new_value iterate(float zr, float zi, float cr, float ci) {
  // The products are formed in double, and each part is rounded once when it is stored. The
  // squared size is taken from the rounded parts, so it belongs to exactly the value that the next
  // iteration starts from. For Z = 1 + i and C = .5 the result is .5 + 2i with a squared size of
  // 4.25.
  const double r = zr, i = zi;
  const float xn = single(r * r - i * i + cr);
  const float yn = single(r * 2 * i + ci);
  const double x = xn, y = yn;
  return {xn, yn, single(x * x + y * y)};
}

// Written as "not within" so that a NaN counts as escaped too.
bool escaped(float hyp2) { return !(hyp2 <= 4); }

// Works in groups of three calls: the first size is kept, the second passed over and the third
// compared with the first. This finds orbits that stand still or swing between two values. For C =
// -1 the sizes are 1, 0, 1, so the third call returns true. Only sizes are compared, and exactly.
// The state belongs to one orbit, so each point needs a fresh object.
bool repetition_test::repeats(float hyp2) {
  k_ = k_ + 1;
  if (k_ == 1) h_ = hyp2;
  if (k_ != 3) return false;
  k_ = 0;
  return hyp2 == h_;
}

// A repeating orbit can never escape, so it gets the full count at once. The iteration that
// escapes is counted too: C = 2 gives 2 with squared size 4, which is still within, then 6 with
// 36, so the count is 2.
point_result point_count(float cr, float ci) {
  float zr = 0, zi = 0;
  point_result p{0, 0};
  repetition_test repetition;
  do {
    const new_value z = iterate(zr, zi, cr, ci);
    p.hyp2 = z.hyp2;
    if (repetition.repeats(z.hyp2)) {
      p.count = max_iterations;
      break;
    }
    p.count = static_cast<std::int16_t>(p.count + 1);
    zr = z.xn;
    zi = z.yn;
  } while (p.count != max_iterations && !escaped(p.hyp2));
  return p;
}

// Indices start at 1, so the corner itself is not a grid point. With corner -1.5, side 2 and 10
// points the spacing is .2, and the coordinates run from -1.3 at index 1 to .5 at index 10.
float grid_coordinate(int index, float spacing, float corner) {
  return single(index * static_cast<double>(spacing) + corner);
}

int count_colour(std::int16_t count) {
  // Points that reached the maximum are taken out first, because black is kept for them; the
  // formula gives the other counts a new colour number every six iterations.
  if (count == max_iterations) return colour::black;
  return platform::to_colour(single(count / 6.0 + 0.5));
}

// Centres the picture in a square of 350 pixels that itself starts 145 pixels from the left: 50
// points give 150 + 145 = 295. The y offset is the same without the 145.
std::int16_t picture_x_offset_for(std::int16_t points) {
  return platform::to_int16(single((350.0 - points) / 2 + 145));
}

std::int16_t picture_y_offset_for(std::int16_t points) {
  return platform::to_int16(single((350.0 - points) / 2));
}

std::int16_t points_of(float value, std::int16_t max_points) {
  // A value over the limit becomes the limit plus one, so 1E30 turns into 51. That fits the 16-bit
  // result and is still recognised by read_parameters as too large.
  if (value > max_points) value = static_cast<float>(max_points + 1);
  // Below -32768 the answer saturates; the usual rules then take it as they take -3.
  return platform::to_int16(value);
}

// ------------------------------------------------------------------------------ main loop

int entry(platform::machine& m) { return pixeltrack(m).run_pixeltrack(); }

pixeltrack::pixeltrack(platform::machine& m) : m_(m) {
  using platform::numbers_kind;
  m_.numbers_columns({{"row", numbers_kind::whole},
                      {"column", numbers_kind::whole},
                      {"C real", numbers_kind::single},
                      {"C imaginary", numbers_kind::single},
                      {"count", numbers_kind::whole}});
}

int pixeltrack::run_pixeltrack() {
  for (;;) {
    m_.clear_screen();
    show_title();
    max_points_ = 50;
    picture_mode_ = graphics_mode;
    for (;;) {
      trace_format_ =
          "\\  \\ ##   \\  \\ ##   \\   \\###    \\ \\ ##.######   \\ \\ ##.######   \\    \\ "
          "##.#####";
      escape_key_ = platform::keys::escape_key;
      space_key_ = platform::keys::space_key;
      show_input_screen();
      read_parameters();
      if (quit_ || x_corner_ == 999) {
        shared::leave_to_menu(m_, shared::credit_lines::without_last_line);
      }
      if (x_corner_ == 99) break;
      choose_display();
      spacing_ = single(static_cast<double>(side_) / points_);
      if (display_choice_ == "D") show_dots();
      if (display_choice_ == "N") show_numbers();
      draw_grid_picture();
      shared::wait_enter(m_, colour::black);
      m_.set_screen_mode(text_mode);
    }
  }
}

// ------------------------------------------------------------------------------ input form

void pixeltrack::show_title() {
  const text_line heading[] = {
      {4, 26, colour::white, "Create The Mandelbrot Set"},
      {6, 16, colour::white, "Based on \"The CHAOS Lab\", by the chaoslab authors"},
  };
  const text_line purpose[] = {
      {11, 10, 7, "This program lets you follow the values of the numbers used in"},
      {13, 8, 7, "the calculations that lead to the Mandelbrot set.  For each point C"},
      {15, 8, 7, "of a small grid it repeats Z = Z^2 + C, shows Z and its size, and"},
      {17, 8, 7, "counts the iterations; then it draws the grid as a small picture."},
      {19, 8, 7, "Many programs make beautiful pictures of the Mandelbrot set, but"},
      {21, 8, 7, "few let you follow the numbers behind them.  This one does."},
  };
  shared::draw_title_screen(m_, {}, heading, purpose);
  shared::wait_enter(m_, colour::black);
}

void pixeltrack::show_input_screen() {
  m_.set_colours(colour::light_grey, colour::blue);
  m_.clear_screen();
  shared::draw_panel(m_, 2, 10, 60, 4, colour::cyan);
  m_.set_colours(colour::white, colour::cyan);
  m_.set_cursor(3, 21);
  m_.print_text("Numeric Values of Mandelbrot set points", end_line);
  const text_line lines[] = {
      {8, 5, 7, "This program demonstrates the calculation of the Mandelbrot set."},
      {9, 3, 7, "Pictures can range from an array of 10 x 10, up to 50 x 50 pixels."},
      {11, 5, 7, "Enter x and y values for the lower left corner, and a side value giving"},
      {12, 3, 7, "the amount of the set to be covered."},
      {14, 3, 7, "The suggested values yield the entire Mandelbrot set.  <Enter> = default."},
      {15, 59, 7, " (99)  = Title screen"},
      {16, 59, 7, "(999)  = Quit"},
  };
  shared::print_lines(m_, lines, colour::blue);
}

namespace {
// An x, y or side answer stops two columns short of the prompt to its right (or, for the side,
// at the same width); a Points answer is as wide as the "10     " and "50  max" that go over it.
constexpr form_field x_field{18, 6, "( -1.5 )", "x Corner : ", 13};
// The answer starts in column 6 + 13 = 19 and may take 13 characters, up to column 31, which
// leaves column 32 blank before the prompts in column 33.
constexpr form_field y_field{21, 6, "( -1.0 )", "y Corner : ", 13};
constexpr form_field side_field{18, 33, "(  2.0 )", "Side     : ", 13};
constexpr form_field points_field{21, 33, "( 10 - 50 )", "Points   : ", 7};
// The typed answer begins after the prompt's 11 characters and "? ".
constexpr int answer_offset = 13;
}  // namespace

// The hint goes on the row above the prompt, so a field needs that row free. The answer comes back
// in upper case, which lets the caller test for Q alone.
std::string pixeltrack::ask(const form_field& f) {
  m_.set_cursor(f.row - 1, f.column);
  m_.print_text(f.hint, stay);
  m_.set_cursor(f.row, f.column);
  return platform::upper(m_.read_line(f.prompt, f.longest));
}

void pixeltrack::show_default(const form_field& f, std::string_view text) {
  std::string shown(text);
  // Covers what was typed, so an answer with no number leaves no trace beside the default.
  if (shown.size() < f.longest) shown.append(f.longest - shown.size(), ' ');
  m_.set_cursor(f.row, f.column + answer_offset);
  m_.print_text(shown, stay);
}

namespace {
// The form's questions in order: the field, the value an answer of 0 (or none) stands for and
// what is shown over the answer then, and whether the answer is a grid size (Points), which is
// taken as a whole number and whose default stays a second before the form goes on.
struct question {
  const form_field* field;
  float fallback;
  std::string_view shown;
  bool grid_size;
};
// The order matters: read_parameters stores the answers by position, as x, y, side and points, and
// looks for 99 and 999 at position 0 only.
constexpr question questions[] = {
    {&x_field, -1.5f, "-1.5", false},
    {&y_field, -1.0f, "-1.0", false},
    {&side_field, 2.0f, "2", false},
    {&points_field, 10, "10     ", true},
};
}  // namespace

// The answers are collected in a local array and reach the members only after the last question,
// so a form ended early changes just quit_ or x_corner_.
void pixeltrack::read_parameters() {
  std::array<float, std::size(questions)> values{};
  for (std::size_t i = 0; i < std::size(questions); ++i) {
    const question& q = questions[i];
    const std::string answer = ask(*q.field);
    // Q ends the form at once, before its value is taken; the main loop then quits.
    if (answer == "Q") {
      quit_ = true;
      return;
    }
    float value = platform::machine::text_value(answer);
    if (q.grid_size) value = points_of(value, max_points_);
    // 99 (the title screen) and 999 (quit) at the first prompt end the form for the main loop.
    if (i == 0 && (value == 99 || value == 999)) {
      x_corner_ = value;
      return;
    }
    // An empty answer, a text without a number and a typed 0 all arrive here as 0, so 0 cannot be
    // chosen as a corner or a side.
    if (value == 0) {
      value = q.fallback;
      show_default(*q.field, q.shown);
      if (q.grid_size) m_.sleep_seconds(1);
    }
    values[i] = value;
  }
  x_corner_ = values[0];
  y_corner_ = values[1];
  side_ = values[2];
  points_ = static_cast<std::int16_t>(values[3]);
  // An answer of 80 arrives as 51 and is set to 50. The yellow is set before the text so that the
  // correction stands out, and the form's colours are back before the wait for Enter.
  if (points_ > max_points_) {
    points_ = 50;
    m_.set_colours(colour::yellow, colour::blue);
    m_.set_cursor(points_field.row, points_field.column + answer_offset);
    m_.print_text("\a", stay);  // the bell: nothing drawn, the cursor stays
    show_default(points_field, "50  max");
    m_.set_colours(colour::light_grey, colour::blue);
    shared::wait_enter(m_, colour::blue);
  }
}

// ------------------------------------------------------------------------------ displays

void pixeltrack::choose_display() {
  m_.clear_screen();
  m_.print_text("", end_line);
  m_.print_text("   A picture of 50 x 50 pixels needs 2,500 pixels to be calculated.", end_line);
  m_.print_text("   Each pixel takes at most 100 iterations of Z = Z^2 + C.", end_line);
  m_.print_text("   At an average of 50 iterations a pixel, that makes 125,000 calculations.",
                end_line);
  m_.print_text("", end_line);
  m_.set_cursor(6, 20, 0);
  const struct {
    int colour;
    const char* text;
  } parts[] = {{7, "Display:   "}, {15, "N"}, {7, "umbers or "}, {15, "D"}, {7, "ots"}};
  // The bright letters are the keys to press.
  for (const auto& p : parts) {
    m_.set_colours(p.colour);
    m_.print_text(p.text, stay);
  }
  m_.print_text("", end_line);
  // Other keys, and polls without a key, go round the loop again, so display_choice_ is D, N or
  // the escape key afterwards.
  for (;;) {
    const std::string key = platform::upper(m_.poll_key());
    if (key == escape_key_ || key == "N" || key == "D") {
      display_choice_ = key;
      break;
    }
  }
  if (display_choice_ != "D") return;
  m_.set_colours(colour::cyan);
  m_.print_text("", end_line);
  m_.print_text("   Each \".\" stands for one pass through the iteration Z = Z^2 + C.", end_line);
  m_.print_text("   A \"*\" marks a pixel whose calculation has finished, for one of two",
                end_line);
  m_.print_text("   reasons: the size of the complex number reached 2, so that it is bound",
                end_line);
  m_.print_text("   for infinity, or the maximum of 100 iterations was reached while the",
                end_line);
  m_.print_text("   number stayed small.", end_line);
  m_.set_colours(colour::light_grey);
  shared::wait_enter(m_, colour::blue);
}

// The star is printed before a point is calculated, so it closes the dots of the point before it;
// the first star of a row opens that row. The row number counts down, from 10 to 1 for 10 points,
// because r rises from the bottom of the picture.
void pixeltrack::show_dots() {
  m_.set_cursor(14, 1, 0);
  m_.print_text("Calculating :", end_line);
  for (int r = 1; r <= points_; ++r) {
    m_.print_text("", end_line);
    m_.print_text("Row :", stay);
    m_.print_number(points_ - r + 1, end_line);
    for (int c = 1; c <= points_; ++c) {
      m_.print_text("*", stay);
      if (!iterate_point(r, c)) return;
    }
  }
}

// Prints the trace of each point and then its verdict, in column 67 of the row the cursor has
// reached. Between points it waits for a key, unless C has switched to continuous running; Esc
// ends the whole display. The choice of C lasts for this display only, as the flag is cleared at
// the start.
void pixeltrack::show_numbers() {
  m_.clear_screen();
  m_.set_colours(colour::white);
  m_.print_text("xc = ", stay);
  m_.print_number(x_corner_, next_zone);
  m_.print_text("yc = ", stay);
  m_.print_number(y_corner_, stay);
  m_.set_colours(colour::cyan);
  m_.print_text("    <space bar> = start/stop display,  <C> = continuous", end_line);
  m_.set_colours(colour::light_grey);
  // The header stays while the trace scrolls below it.
  m_.set_text_window(2, 25);
  continuous_ = false;
  for (int r = 1; r <= points_; ++r) {
    for (int c = 1; c <= points_; ++c) {
      if (!iterate_point(r, c)) return;
      m_.set_colours(colour::cyan);
      m_.set_cursor(m_.cursor_row(), 67);
      m_.print_text(escaped(hyp2_) ? "outside set" : "inside set", end_line);
      m_.set_colours(colour::light_grey);
      m_.print_text("", end_line);
      if (!continuous_ && !wait_for_any_key()) return;
    }
  }
}

bool pixeltrack::iterate_point(int r, int c) {
  const float cr = grid_coordinate(c, spacing_, x_corner_);
  const float ci = grid_coordinate(r, spacing_, y_corner_);
  const bool numbers = display_choice_ == "N";
  float zr = 0, zi = 0;
  iteration_count_ = 0;
  repetition_test repetition;
  do {
    // The numbers display counts the iteration before it is computed, so its line shows it.
    if (numbers)
      iteration_count_ = static_cast<std::int16_t>(iteration_count_ + 1);
    else
      m_.print_text(".", stay);
    const new_value z = iterate(zr, zi, cr, ci);
    hyp2_ = z.hyp2;
    if (numbers) print_trace_line(r, c, zr, zi);
    if (repetition.repeats(hyp2_)) {
      iteration_count_ = max_iterations;
      break;
    }
    if (!numbers) iteration_count_ = static_cast<std::int16_t>(iteration_count_ + 1);
    zr = z.xn;
    zi = z.yn;
    if (numbers) {
      if (!numbers_key()) return false;
    } else if (m_.poll_key() == escape_key_) {
      return false;
    }
  } while (iteration_count_ != max_iterations && !escaped(hyp2_));
  counts_[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = iteration_count_;
  m_.numbers_row({static_cast<double>(r), static_cast<double>(c), cr, ci,
                  static_cast<double>(iteration_count_)});
  return true;
}

void pixeltrack::print_trace_line(int r, int c, float zr, float zi) {
  // The twelve values must keep the order and the types of the fields in trace_format_, a text
  // before each number.
  m_.print_formatted(
      trace_format_,
      {std::string("row="), static_cast<long long>(r), std::string("col="),
       static_cast<long long>(c), std::string("loop="), static_cast<long long>(iteration_count_),
       std::string("xz= "), zr, std::string("yz="), zi, std::string("hyp^2="), hyp2_},
      end_line);
}

// Takes at most one key per iteration, without waiting. Space halts the trace until another key
// comes, but is ignored once C has been pressed.
bool pixeltrack::numbers_key() {
  const std::string key = platform::upper(m_.poll_key());
  if (key == "C") continuous_ = true;
  if (key == escape_key_) return false;
  if (key == space_key_ && !continuous_) return wait_for_any_key();
  return true;
}

// C does two things here: it ends the wait and also turns off the waits that would follow.
bool pixeltrack::wait_for_any_key() {
  for (;;) {
    const std::string key = platform::upper(m_.poll_key());
    if (key.empty()) continue;
    if (key == "C") continuous_ = true;
    return key != escape_key_;
  }
}

// ------------------------------------------------------------------------------ picture

void pixeltrack::draw_grid_picture() {
  m_.set_colours(std::nullopt, colour::black);
  m_.clear_screen();
  m_.set_screen_mode(picture_mode_);
  // An empty grid draws nothing and fixes no offsets: they would put every later picture off
  // the screen.
  if (points_ >= 1) {
    // The offsets are fixed by the first picture that has points and then kept, so later grids of
    // other sizes share its top left corner. After a first grid of 10 points, x starts from 315
    // and y from 170.
    if (picture_x_offset_ == 0) picture_x_offset_ = picture_x_offset_for(points_);
    if (picture_y_offset_ == 0) picture_y_offset_ = picture_y_offset_for(points_);
  }
  for (int r = 1; r <= points_; ++r) {
    for (int c = 1; c <= points_; ++c) {
      const std::int16_t count = counts_[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
      // Screen rows grow downwards while r grows with the imaginary part, so r is turned round:
      // row 1 lands at the bottom, at offset + points_, and the last row at offset + 1.
      m_.plot(picture_x_offset_ + c, picture_y_offset_ + points_ - r + 1, count_colour(count));
    }
    // Esc is looked for once per row. It leaves the rows drawn so far on the screen, and the main
    // loop then waits for Enter as usual.
    if (platform::upper(m_.poll_key()) == escape_key_) break;
  }
}

}  // namespace pixeltrack
