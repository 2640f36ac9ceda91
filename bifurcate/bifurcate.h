#pragma once
// bifurcate: the bifurcation diagram of the population model Pop2 = B x Pop1 x (1 - Pop1). Each
// pixel column stands for one growth factor B and shows the values the population settles into;
// a full diagram and an enlarged one are drawn in turn, for ever, until Esc.

#include <cstdint>

#include "platform/machine.h"

namespace bifurcate {

// ---- the model, apart from the screen ----

// One generation: (B x Pop1) x (1 - Pop1), in double precision and in that order.
double next_population(double population, double b_value);

// The pixel row of a population: 319 - round(300 x p), halves away from zero; 100% is row 19,
// 0% row 319. Populations far outside the screen give rows far outside it, never a wrapped one.
std::int32_t population_row(double population);

// Whether a value of a column is drawn: after the first 65 of its iterations, and only on the
// screen (columns 640 to 669 are computed but lie off it).
bool is_plotted(std::int16_t iteration, std::int32_t y, std::int32_t column);

// A column's iterations end when the population has run away or 256 values are done.
bool column_done(double population, std::int16_t iteration);

// The first column, the column past the last, and where each diagram's B starts and steps.
inline constexpr std::int32_t first_column = 20;
inline constexpr std::int32_t end_column = 669;
inline constexpr double full_b_start = 0.95, full_b_step = .006;
inline constexpr double zoom_b_start = 3.55, zoom_b_step = .0005;
// The pause after each column, in steps of an idle counting loop (4 ms): computed at full speed a
// diagram would be done in a blink, and Enter or Esc could never be pressed while it is drawn.
// With the pause a diagram grows across the screen in under three seconds.
inline constexpr std::int64_t column_pause_steps = 4000;

class bifurcate {
 public:
  explicit bifurcate(platform::machine& m);
  // The credit screen, then the two diagrams in turn; ends only by Esc (exit code 0).
  int run();

 private:
  void draw_diagram_frame(std::int16_t diagram);  // axes, title box and labels of one diagram
  void draw_diagram();                            // every column from b_value_ on by b_step_
  void compute_column();                          // the iterations of one column, plotted
  void take_column_key();                         // at most one key, after each column

  platform::machine& m_;

  // Program-wide state; reals in double precision.
  double b_value_ = 0;
  double b_step_ = 0;
  double population_ = 0;
  std::int32_t column_ = 0;
  std::int16_t iteration_ = 0;
  std::int16_t diagram_number_ = 0;
  char key_ = 'x';
};

// The entry point of the bifurcate build.
int entry(platform::machine& m);

}  // namespace bifurcate
