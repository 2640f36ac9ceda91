#pragma once
// growthlab: the population model Pop2 = Pop1 x B x (1 - Pop1), plotted for 100 generations at a
// time while the growth factor B is stepped up to 3.999, with an analysis of repeated values and
// two pages that explain the road from order to chaos.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/convert.h"
#include "platform/machine.h"

namespace growthlab {

// Results formed in double are stored in single precision through the platform's guarded rounding.
using platform::single;

// ---- the model, apart from the screen ----

// One generation: Pop2 = Pop1 x B x (1 - Pop1), formed in double and stored in single precision.
float next_population(float population, float growth_b);

// The plot view's pixel row of a population: 280 at 0%, 10 at 100%.
float population_row(float population);

// What the repetition analysis finds in a list of generations: the different values in the order
// they first come, and how often each comes. Only exactly equal single-precision values are the
// same value.
struct repetition {
  std::vector<float> values;
  std::vector<int> counts;
};
repetition analyze_values(std::span<const float> generations);

class growthlab {
 public:
  explicit growthlab(platform::machine& m);
  int run();  // title, prompt, runs, analysis, explanation; ends by starting the menu

 private:
  // ---- the plot screen and its runs ----
  void setup_plot_screen();    // frame, dotted axes, labels; leaves the plot view active
  void ask_growth_factor();    // the B prompt on row 1
  void start_series();         // the step from the typed length, lines on
  void show_growth_factor();   // "Growth Factor: B = " and B truncated to the step
  void plot_generations();     // one run of 100 generations in the plot view
  void mark_extinct(float x);  // "extinct" under the dot that fell out of the view
  void wait_half_second();     // the only pacing between runs
  void handle_plot_key();      // the one command key read between two runs
  void pause_plot();
  void show_model_limit();  // the model does not apply for B of 4 or more
  void draw_options_bar();
  void draw_hot_label(float row, float column, const std::string& text);
  void wait_enter_keys(float row);  // "<Enter>" until Enter, Esc, A, S or P

  // ---- the repetition analysis ----
  void analyze_repetition();
  void move_to_grid_place(int entry);  // the five-column grid of both analysis pages

  // ---- the title screen and the explanation ----
  void show_title_screen();
  void show_explanation();
  void show_page_footer(int page);  // "(n of 2)" and the Enter cue

  int step_row() const;  // increment_index_ as an index into the step table

  platform::machine& m_;

  // Program-wide state; every real is single precision.
  float growth_b_ = 0;
  std::string b_text_;
  float population_ = 0.5f;
  float generation_count_ = 100;
  std::array<float, 101> pop_values_{};  // generations 1..100; 0 unused
  float increment_index_ = 1;
  std::int16_t lines_on_ = 1;
  std::string key_;

  // The step table, indexed 1..3 by increment_index_; 0 unused.
  std::array<float, 4> b_increments_{};
  std::array<std::string, 4> b_formats_{};
  std::array<float, 4> b_scales_{};

  // What the analysis found in the latest run.
  repetition repetition_;
};

// The entry point of the growthlab build.
int entry(platform::machine& m);

}  // namespace growthlab
