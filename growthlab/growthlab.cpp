#include "growthlab/growthlab.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/convert.h"
#include "shared/pages.h"
#include "shared/screens.h"

namespace growthlab {

using platform::end_line;
using platform::graphics_mode;
using platform::stay;
using platform::text_mode;
using platform::keys::enter_key;
using platform::keys::escape_key;
using shared::text_line;
namespace colour = platform::colour;

namespace {

// A whole real (a count or an index of 0..100) as an int.
int whole(float v) { return static_cast<int>(platform::round_half_even(v, 0, 100)); }
}  // namespace

int entry(platform::machine& m) { return growthlab(m).run(); }

// Computed in double and rounded to single once, at the end, so the stored series repeats exactly
// when it settles. For a population in 0..1 the product (1 - p) * p is at most .25, so a B up to
// 3.999 keeps the result below 1. With p = .5 and B = .5 the next value is .125.
float next_population(float population, float growth_b) {
  const auto p = static_cast<double>(population);
  return single((1.0 - p) * p * static_cast<double>(growth_b));
}

// Rows grow downwards: population 0 gives row 280, .5 gives 145 and 1 gives 10.
float population_row(float population) {
  return single(280.0 - static_cast<double>(population) * 270.0);
}

// Values match by exact equality, with no tolerance, and are listed in order of first appearance;
// counts[k] belongs to values[k]. For .5, .2, .5 the result is values .5, .2 with counts 2, 1. The
// repeated searches are quadratic, which is fine for 100 numbers.
repetition analyze_values(std::span<const float> generations) {
  repetition r;
  for (const float v : generations) {
    if (std::find(r.values.begin(), r.values.end(), v) != r.values.end()) continue;
    r.values.push_back(v);
    r.counts.push_back(static_cast<int>(std::count(generations.begin(), generations.end(), v)));
  }
  return r;
}

growthlab::growthlab(platform::machine& m) : m_(m) {}

// The index is stored as a real; this turns it into a slot 1..3 of the step, format and scale
// tables, whose slot 0 is a filler.
int growthlab::step_row() const {
  return static_cast<int>(platform::round_half_even(increment_index_, 1, 3));
}

// ------------------------------------------------------------------------------ main flow

int growthlab::run() {
  m_.numbers_columns({{"B", platform::numbers_kind::single},
                      {"generation", platform::numbers_kind::whole},
                      {"population (fraction of the most)", platform::numbers_kind::single}});
  for (;;) {
    show_title_screen();
    if (key_ == escape_key) break;
    setup_plot_screen();
    for (;;) {
      ask_growth_factor();
      if (b_text_ == "Q") break;
      draw_options_bar();
      start_series();
      for (;;) {
        m_.clear_view();  // the previous run's dots, lines and "extinct"
        population_ = 0.5f;
        draw_options_bar();
        show_growth_factor();
        plot_generations();
        handle_plot_key();
        growth_b_ = growth_b_ + b_increments_[static_cast<std::size_t>(step_row())];
        if (growth_b_ > 3.999f || key_ == "S" || key_ == "T" || key_ == "Q" || key_ == escape_key)
          break;
      }
      if (key_ == "T" || key_ == "Q" || key_ == escape_key) break;
      // S, or B beyond 3.999: a new B is asked over the plot just drawn.
    }
    m_.set_view();
    m_.set_screen_mode(text_mode);
    if (key_ == escape_key || key_ == "Q") break;
    // T, or Q typed at the prompt: back to the title screen.
  }
  shared::leave_to_menu(m_, shared::credit_lines::with_last_line);
}

// ------------------------------------------------------------------------------ plot screen

void growthlab::setup_plot_screen() {
  m_.clear_screen();
  m_.set_screen_mode(graphics_mode);
  // The outer frame view holds the axes and labels; the last set_view below leaves the smaller
  // plot view active, which the later clear_view calls rely on.
  m_.set_view(1, 16, 638, 348, std::nullopt, 6);
  // Dotted axes, drawn in the frame view so that clearing the plot view keeps them.
  for (int y = 30; y <= 300; y += 3) m_.plot(30, y, 14);
  for (int x = 30; x <= 600; x += 3) m_.plot(x, 300, 14);
  m_.set_colours(7);
  m_.set_cursor(3, 2);
  m_.print_text("100%", end_line);
  m_.set_cursor(23, 2);
  m_.print_text("0%", end_line);
  m_.set_cursor(24, 5);
  m_.print_text("1                25           Generation #", stay);
  m_.print_text("            75              100", stay);
  m_.set_view(34, 43, 600, 314);
  // Forgets the key that closed an analysis or explanation page; otherwise an S or Escape pressed
  // there would end the series.
  key_.clear();
}

void growthlab::ask_growth_factor() {
  m_.set_cursor(1, 1);
  m_.print_text(std::string(platform::text_columns, ' '), end_line);
  // The default answer stands where the answer is typed.
  m_.set_cursor(1, 20);
  m_.print_text(".5", end_line);
  m_.set_cursor(1, 1);
  // The answer starts at column 20 and the erase below covers 28 columns: nine characters.
  b_text_ = platform::upper(m_.read_line("Enter B value... ", 9));
  m_.set_cursor(1, 1);
  m_.print_text(std::string(28, ' '), stay);
  if (b_text_ == "Q") return;
  // An answer of nine characters is dropped whole rather than cut to a different number.
  if (b_text_.size() > 8) b_text_.clear();
  growth_b_ = platform::machine::text_value(b_text_);
  // Value and text are reset together because start_series takes the step from the text: .5 gives
  // a step of .1.
  if (growth_b_ == 0) {
    growth_b_ = 0.5f;
    b_text_ = ".5";
  }
  if (growth_b_ > 3.999f) {
    show_model_limit();
    growth_b_ = 0.5f;  // b_text_ keeps the typed text: the step still follows its length
  }
}

void growthlab::start_series() {
  generation_count_ = 100;
  population_ = 0.5f;
  b_increments_ = {0, .1f, .01f, .001f};
  b_formats_ = {"", "#.#", "#.##", "#.###"};
  b_scales_ = {0, 10, 100, 1000};
  if (!b_text_.empty() && b_text_.front() == '.') b_text_ = "0" + b_text_;
  // With the leading zero in place, the length less 2 is the number of decimals: "0.5" gives 1
  // (step .1), "3.55" gives 2 (step .01), "3.555" gives 3 (step .001). A plain "3" gives -1 and
  // falls back to 1, as does a text with more than three decimals.
  increment_index_ = static_cast<float>(b_text_.size()) - 2;
  if (increment_index_ < 1 || increment_index_ > 3) increment_index_ = 1;
  lines_on_ = 1;
}

void growthlab::show_growth_factor() {
  m_.set_cursor(3, 55);
  m_.print_text("Growth Factor: B = ", end_line);
  m_.set_cursor(3, 74);
  m_.print_text("     ", end_line);
  m_.set_cursor(3, 74);
  const auto i = static_cast<std::size_t>(step_row());
  // Truncated from the stored single-precision B, never rounded up.
  const double scale = b_scales_[i];
  // The single nearest to 2.3 is about 2.29999995, so with scale 10 it shows as 2.2.
  const double shown = std::floor(scale * static_cast<double>(growth_b_)) / scale;
  m_.print_formatted(b_formats_[i], {shown}, end_line);
}

void growthlab::plot_generations() {
  float prev_x = 2, prev_y = 130;
  m_.plot(prev_x, prev_y, 15);
  float x = 4;
  for (int g = 1; g <= generation_count_; ++g) {
    population_ = next_population(population_, growth_b_);
    pop_values_[static_cast<std::size_t>(g)] = population_;
    m_.numbers_row({growth_b_, static_cast<double>(g), population_});
    x = x + 5.62f;
    const float y = population_row(population_);
    if (lines_on_ == 1) {
      m_.draw_line(prev_x, prev_y, x, y, 12);
      m_.plot(prev_x, prev_y, 15);  // the line must not cover the previous dot
    }
    m_.plot(x, y, 15);
    prev_x = x;
    prev_y = y;
    if (y > 271.5f && growth_b_ < 2) {
      // Later generations keep the previous run's values.
      mark_extinct(x);
      break;
    }
  }
  wait_half_second();
}

void growthlab::mark_extinct(float x) {
  // Scales the 566 pixels of the plot to 80 text columns, shifted by 7. The cap of 68 keeps the
  // seven letters within column 74.
  const int column = std::min(platform::to_cell(static_cast<double>(x) * 80.0 / 566.0 + 7.0), 68);
  m_.set_cursor(21, column);
  m_.print_text("       ", end_line);
  m_.set_cursor(21, column);
  m_.print_text("extinct", end_line);
}

// Polls the clock in a loop, and gives each plot time to be seen before the single key poll that
// follows. Crossing midnight just ends the wait early.
void growthlab::wait_half_second() {
  const float t0 = single(m_.timer_seconds());
  for (;;) {
    const double passed = static_cast<double>(single(m_.timer_seconds())) - t0;
    // A negative difference means the clock passed midnight.
    if (passed > 0.5 || passed < 0) break;
  }
}

// Reads one key without waiting; with none pressed the series simply runs on. The order of the
// tests matters: P comes before A, so an A that ends a pause starts the analysis at once. Analysis
// and explanation both end in setup_plot_screen, which clears key_.
void growthlab::handle_plot_key() {
  key_ = platform::upper(m_.poll_key());
  // Flips between 1 and -1; plot_generations draws lines for 1.
  if (key_ == "L") lines_on_ = static_cast<std::int16_t>(-lines_on_);
  if (key_ == "P") pause_plot();  // leaves its ending key for the tests below and the main flow
  if (key_ == "A") analyze_repetition();
  if (key_ == "I") {
    increment_index_ = increment_index_ + 1;
    if (increment_index_ > 3) increment_index_ = 1;
  }
  if (key_ == "E") {
    show_explanation();
    setup_plot_screen();
  }
}

void growthlab::pause_plot() {
  draw_hot_label(1, 1, "Proceed");
  wait_enter_keys(24);
  // The two trailing blanks cover the end of the longer "Proceed".
  draw_hot_label(1, 1, "Pause  ");
}

void growthlab::show_model_limit() {
  m_.clear_view();
  const text_line lines[] = {
      {4, 25, 7, "This mathematical model,"},
      {6, 23, 7, "Pop2 = Pop1 x B x (1 - Pop1)"},
      {8, 10, 7, "does not apply for B values equal to or greater than 4."},
  };
  // On the graphics screen: the background stays, or colour 0 of the whole screen would change.
  shared::print_lines(m_, lines, std::nullopt);
  wait_enter_keys(24);
  m_.clear_view();
}

// The prompt blanks row 1, so the bar is drawn again afterwards. The first letter of each label is
// the key that handle_plot_key or the main loop tests.
void growthlab::draw_options_bar() {
  const struct {
    float column;
    const char* label;
  } options[] = {{1, "Pause"},         {9, "Start-over"}, {21, "Analyze"}, {30, "Increment"},
                 {41, "Lines on/off"}, {55, "Title"},     {62, "Explain"}, {75, "Quit"}};
  for (const auto& o : options) draw_hot_label(1, o.column, o.label);
}

void growthlab::draw_hot_label(float row, float column, const std::string& text) {
  shared::print_hot_label(m_, platform::to_cell(row), platform::to_cell(column), text, 0,
                          colour::black);
}

// Leaves the ending key in key_, replacing what was there. T and Q aren't in the list, so a pause
// can't end with them.
void growthlab::wait_enter_keys(float row) {
  const int r = platform::to_cell(row);
  shared::show_cue(m_, r, 65);
  key_ = shared::wait_for_keys(m_, {enter_key, "A", "S", "P", escape_key});
  shared::erase_cue(m_, r, 65);
}

// ------------------------------------------------------------------------------ analysis

void growthlab::move_to_grid_place(int entry) {
  // Fills five columns of 20 rows from the top down: entry 1 goes to row 4, column 1, entry 21 to
  // row 4, column 17, and entry 100 to row 23, column 65.
  m_.set_cursor(4 + (entry - 1) % 20, 1 + 16 * ((entry - 1) / 20));
}

// Shows the stored generations, then the distinct values with their counts. It leaves the graphics
// screen, so it must end by setting it up again. After an extinct run, the slots past the stopping
// point still hold older values, and these are listed and counted too.
void growthlab::analyze_repetition() {
  m_.set_screen_mode(text_mode);
  m_.set_colours(7, 1);
  m_.clear_screen();
  m_.print_text("Analyzing...", end_line);
  const int n = whole(generation_count_);
  m_.print_text("B = ", stay);
  m_.print_number(growth_b_, end_line);
  m_.print_text("", end_line);
  for (int i = 1; i <= n; ++i) {
    move_to_grid_place(i);
    // The format is 14 characters wide, which leaves two blanks before the next grid column. The
    // two backslashes after the C++ escapes form a two-character text field for the equals sign.
    m_.print_formatted(
        "###\\\\.########",
        {static_cast<float>(i), std::string("="), pop_values_[static_cast<std::size_t>(i)]},
        end_line);
  }
  repetition_ = analyze_values(std::span(pop_values_).subspan(1, static_cast<std::size_t>(n)));
  wait_enter_keys(25);

  const auto distinct_count = static_cast<float>(repetition_.values.size());
  m_.clear_screen();
  m_.set_colours(15);
  m_.print_text("For B =", stay);
  m_.print_number(growth_b_, end_line);
  m_.set_colours(7);
  m_.print_number(generation_count_, stay);
  m_.print_text("numbers in list, ", stay);
  m_.print_number(distinct_count, stay);
  m_.print_text("different numbers", end_line);
  // As many distinct values as generations means that each occurs once.
  if (distinct_count == generation_count_) {
    m_.set_colours(15, 1);
    m_.print_text(" No repetition.", end_line);
    m_.set_colours(7, 1);
  }
  for (std::size_t k = 0; k < repetition_.values.size(); ++k) {
    const auto count = static_cast<float>(repetition_.counts[k]);
    // The values the population keeps coming back to stand out.
    m_.set_colours(count > 1 ? 15 : 7, 1);
    move_to_grid_place(static_cast<int>(k) + 1);
    m_.print_formatted(".####### ##\\ \\", {repetition_.values[k], count, std::string("x's")},
                       end_line);
  }
  m_.set_colours(7, 1);
  wait_enter_keys(25);
  setup_plot_screen();
}

// ------------------------------------------------------------------------------ title, explanation

void growthlab::show_title_screen() {
  // The wait also ends on A, S or P, which have no use here, so those just draw the screen again.
  do {
    const text_line heading[] = {{4, 32, colour::white, "Population Model"}};
    const text_line description[] = {
        {8, 7, 7, "This program demonstrates the dynamics of population change with the"},
        {9, 5, 7, "model  Pop2 = Pop1 x B x (1 - Pop1).  For one growth factor B the"},
        {10, 5, 7, "population value is plotted 100 times: 100 generations.  Then B is"},
        {11, 5, 7, "incremented by .1, .01 or .001 and the next 100 are plotted, until B"},
        {12, 5, 7, "reaches its maximum of 3.999, the limit of the model."},
        {15, 6, 7, "Options..."},
        {16, 6, 7, "P : Pause the display"},
        {17, 6, 7, "S : Start at a new B value."},
        {18, 6, 7, "A : Analyze the population values and detect repetition."},
        {19, 6, 7, "I : cycle the Increment of B from .1 to .01 to .001."},
        {20, 6, 7, "L : toggle the display of Lines connecting the dots, on or off."},
        {21, 6, 7, "T : return to this title screen.", stay},
        {22, 6, 7, "E : go to an information screen explaining the model.", stay},
    };
    shared::draw_title_screen(m_, {.panel_column = 3, .panel_width = 76, .banner_height = 4},
                              heading, description);
    m_.set_colours(7, 0);
    wait_enter_keys(24);
  } while (key_ != enter_key && key_ != escape_key);
}

// Both pages are shown whichever key ends the first. The screen is left in text mode, so the
// caller has to restore the plot screen.
void growthlab::show_explanation() {
  m_.set_screen_mode(text_mode);
  const text_line page_1[] = {
      {3, 16, 3, "Population Simulation  :  The Verhulst equation"},
      {5, 5, 7, "The model shows what happens to a population for different growth"},
      {6, 3, 7, "factors B, and it reflects what real populations do.  While food is"},
      {7, 3, 7, "plentiful, the population grows.  It grows until there are so many"},
      {8, 3, 7, "organisms that they shrink the food supply, and starvation makes the"},
      {9, 3, 7, "population fall.  The smaller population lets the food supply recover,"},
      {10, 3, 7, "and then the population grows again."},
      {12, 8, 7, "The term  Pop1 x B  is the part that makes the population grow."},
      {13, 6, 7, "With B = 1.2, for example, the next generation would be 1.2 times"},
      {14, 6, 7, "bigger than the current one."},
      {16, 8, 7, "The term  (1 - Pop1)  is a normalizing term: it makes the population"},
      {17, 6, 7, "decrease, and so it imitates the dynamics of a real population."},
      {18, 6, 7, "Population size is always a per cent: 100% is the largest population"},
      {19, 6, 7, "that an environment can sustain."},
      {20, 6, 7, "For a large population, such as 90%, the term  (1 - Pop1)  becomes .1."},
      {21, 6, 7, "So the next generation is first increased by the B term, and then it"},
      {22, 6, 7, "is cut to 10% of that amount: a crowded generation is followed by a"},
      {23, 6, 7, "much smaller one."},
  };
  shared::show_framed_page(m_, page_1);
  show_page_footer(1);

  // Two words of the second page stand out in cyan.
  const text_line page_2[] = {
      {3, 16, 3, "Bifurcation : The Period-Doubling Route to Chaos"},
      {5, 5, 7, "Iterated again and again, this simple equation shows an unexpectedly"},
      {6, 3, 7, "rich structure.  With B below about 1 the population dies out.  With B"},
      {7, 3, 7, "between 1.1 and 2.3 it settles at a stable level between 0 and 100 per"},
      {8, 3, 7, "cent; for B = 1.7 that level is 41% of the maximum.  Wherever the"},
      {9, 3, 7, "population starts, it is drawn to this level: the level is an attractor"},
      {10, 3, 7, "of the equation."},
      {12, 5, 7, "Between B = 2.5 and 3.0 the increase and the decrease terms compete, and"},
      {13, 3, 7, "the first signs of ", stay},
      {13, 22, 3, "bifurcation", stay},
      {13, 33, 7, " appear.  At B = 3 the population is stable", stay},
      {14, 3, 7, "at two values, which it visits in turn.  At B = 3.45 the attractor splits"},
      {15, 3, 7, "again, into four values visited one after another.  The period doubling"},
      {16, 3, 7, "goes on, to 8, 16, 32 and more attractors, each split coming sooner than"},
      {17, 3, 7, "the one before.  At B = 3.57 the number of attractors becomes infinite."},
      {18, 3, 7, "From there on, the level of the population can no longer be predicted"},
      {19, 3, 7, "from one generation to the next: order has broken down, and in its place"},
      {20, 3, 3, "chaos", stay},
      {20, 8, 7, " has taken over.  Many systems, in nature and in the laboratory,", stay},
      {21, 3, 7, "have been found to take this same road, the period-doubling route"},
      {22, 3, 7, "from order to disorder."},
  };
  // The pieces that share a row must follow each other's lengths: on row 13 the 19 characters from
  // column 3 put the coloured word at 22, and its 11 letters put the rest at 33. Rewording one
  // piece means moving those after it.
  shared::show_framed_page(m_, page_2);
  show_page_footer(2);
}

void growthlab::show_page_footer(int page) {
  shared::show_page_number(m_, page, 2, colour::blue);
  wait_enter_keys(25);
}

}  // namespace growthlab
