#include "bifurcate/bifurcate.h"

#include "platform/convert.h"
#include "shared/screens.h"

namespace bifurcate {

namespace colour = platform::colour;
using platform::keys::enter;
using platform::keys::escape;

namespace {
// Far enough for every population a column computes (at most 1000 x 1001 x B), and still a whole
// number that 319 minus it cannot overflow.
constexpr long long row_limit = 2'000'000'000;
}  // namespace

int entry(platform::machine& m) { return bifurcate(m).run(); }

double next_population(double population, double b_value) {
  return (b_value * population) * (1 - population);
}

std::int32_t population_row(double population) {
  return static_cast<std::int32_t>(
      319 - platform::round_half_away(300 * population, -row_limit, row_limit));
}

bool is_plotted(std::int16_t iteration, std::int32_t y, std::int32_t column) {
  return iteration > 64 && y >= 0 && y <= 349 && column >= 0 && column <= 639;
}

bool column_done(double population, std::int16_t iteration) {
  return population > 1000 || population < -1000 || iteration > 255;
}

bifurcate::bifurcate(platform::machine& m) : m_(m) {
  using platform::numbers_kind;
  m_.numbers_columns({{"diagram", numbers_kind::whole},
                      {"pixel x", numbers_kind::whole},
                      {"pixel y", numbers_kind::whole},
                      {"B", numbers_kind::real},
                      {"iteration", numbers_kind::whole},
                      {"population (fraction of the most)", numbers_kind::real}});
}

// ------------------------------------------------------------------------------ main flow

int bifurcate::run() {
  key_ = 'x';
  m_.set_colours(colour::light_grey, colour::blue);
  shared::show_source_credits(m_, "The BIFURCATION Diagram", 29, 15);
  m_.open_graphics();  // not looked at: without graphics the next operation ends the program
  m_.set_draw_colour(colour::white);
  for (;;) {
    b_value_ = full_b_start;
    diagram_number_ = 0;
    for (;;) {
      if (diagram_number_ == 0) draw_diagram_frame(0);
      b_step_ = full_b_step;
      if (diagram_number_ == 1) {
        draw_diagram_frame(1);
        b_value_ = zoom_b_start;
        b_step_ = zoom_b_step;
      }
      draw_diagram();
      m_.draw_text_at(559, 339, "<Enter>");
      m_.read_line();  // Enter goes on; whatever else is typed is ignored
      m_.clear_graphics();
      if (diagram_number_ == 1) break;
      diagram_number_ = 1;
    }
  }
}

// ------------------------------------------------------------------------------ the diagram

void bifurcate::draw_diagram() {
  column_ = first_column - 1;
  while (column_ < end_column) {
    column_ = column_ + 1;
    key_ = 'x';
    population_ = 0.5;
    // One addition per column: a column's B carries the rounding of every addition before it.
    b_value_ = b_value_ + b_step_;
    iteration_ = 0;
    compute_column();
    m_.idle_steps(column_pause_steps);
    take_column_key();
  }
}

void bifurcate::compute_column() {
  do {
    population_ = next_population(population_, b_value_);
    const std::int32_t y = population_row(population_);
    if (is_plotted(iteration_, y, column_)) {
      m_.plot(column_, y, colour::white);
      m_.numbers_row({static_cast<double>(diagram_number_), static_cast<double>(column_),
                      static_cast<double>(y), b_value_, static_cast<double>(iteration_),
                      population_});
    }
    iteration_ = static_cast<std::int16_t>(iteration_ + 1);
  } while (!column_done(population_, iteration_));
}

void bifurcate::take_column_key() {
  if (m_.key_pressed()) key_ = static_cast<char>(m_.read_key());
  if (key_ == enter) column_ = end_column;  // the diagram ends after this column
  if (key_ == escape) m_.end_program(0);    // at once, the picture left as it is
}

void bifurcate::draw_diagram_frame(std::int16_t diagram) {
  // Dotted axes: every other pixel, in yellow.
  for (int y = 17; y <= 319; y += 2) m_.plot(20, y, colour::yellow);
  for (int x = 22; x <= 660; x += 2) m_.plot(x, 320, colour::yellow);
  m_.draw_text_at(240, 7, "Bifurcation Diagram");
  m_.draw_rectangle(230, 1, 400, 20);
  m_.set_text_style(0, 1, 1);
  m_.draw_text_at(15, 120, "Population");
  m_.set_text_style(0, 0, 1);
  m_.draw_text_at(1, 1, "100%");
  m_.draw_text_at(0, 310, "0%");
  m_.draw_text_at(200, 340, "Growth Factor \"B\" value");
  // Fixed scales, 8 pixels a character from x = 1; not placed from the B range.
  if (diagram == 0)
    m_.draw_text_at(1, 325, " 0.0            1.0            2.0             3.0             4.0");
  if (diagram == 1)
    m_.draw_text_at(
        1, 325, " 3.5                3.6                3.7                3.8               3.9");
}

}  // namespace bifurcate
