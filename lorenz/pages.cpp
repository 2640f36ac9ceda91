// The title screen and the four pages of the explanation.

#include "shared/pages.h"

#include <optional>
#include <string>

#include "lorenz/lorenz.h"
#include "shared/screens.h"

namespace lorenz {

using platform::text_mode;
using platform::keys::enter_key;
using platform::keys::escape_key;
using shared::text_line;
namespace colour = platform::colour;

namespace {

const text_line title_lines[] = {
    {8, 7, 7, "This program follows the three equations of a fluid layer heated from"},
    {9, 5, 7, "below,  dx/dt = s(y - x),  dy/dt = x(r - z) - y,  dz/dt = xy - bz,  with"},
    {10, 5, 7, "s = 10, r = 28 and b = 8/3.  Two runs start 0.00001 apart in x: for a"},
    {11, 5, 7, "while they draw one curve, then they part, and the distance between"},
    {12, 5, 7, "them grows to the size of the butterfly that both of them trace."},
    {15, 6, 7, "Options..."},
    {16, 6, 7, "V : change the View: x-z, x-y, y-z, x against time, 3-D, distance."},
    {17, 6, 7, "P : Pause the drawing, and P again to go on."},
    {18, 6, 7, "F : Faster,   S : Slower."},
    {19, 6, 7, "R : show the second Run, or hide it."},
    {20, 6, 7, "C : Clear the screen and start both runs again from the beginning."},
    {21, 6, 7, "E : go to the pages that Explain the system."},
    {22, 6, 7, "Q : Quit the program (Esc does too)."},
};

// A paragraph's first line starts two columns further right than the rest.
const text_line page_1[] = {
    {2, 28, 11, "A fluid heated from below"},
    {4, 5, 7, "Heat a thin layer of fluid from below and cool it from above. The warm"},
    {5, 3, 7, "fluid at the bottom is lighter and rises, the cool fluid at the top sinks,"},
    {6, 3, 7, "and the layer starts to turn over in rolls, as air does over ground that"},
    {7, 3, 7, "the sun has warmed. Such convection drives much of the weather. The three"},
    {8, 3, 7, "equations below are the simplest model of one roll, a toy model of weather:"},
    {10, 10, 11, "dx/dt = s(y - x)      dy/dt = x(r - z) - y      dz/dt = xy - bz"},
    {12, 5, 7, "x  is how fast the fluid turns over, and which way round (its sign);"},
    {13, 5, 7, "y  is the difference in temperature between the rising and sinking fluid;"},
    {14, 5, 7, "z  is how far the temperature from bottom to top is from an even slope."},
    {16, 5, 7, "s = 10   compares the fluid's stickiness with how fast heat spreads in it;"},
    {17, 5, 7, "r = 28   says how strongly the layer is heated: from 1 on, the fluid rolls;"},
    {18, 5, 7, "b = 8/3  belongs to the shape of the rolls."},
    {20, 5, 7, "The program moves both runs on in steps of 0.005 units of time, with the"},
    {21, 3, 7, "classic fourth-order Runge-Kutta method in double precision, and draws every"},
    {22, 3, 7, "step as it is computed: a line from the point before to the new point."},
};

const text_line page_2[] = {
    {2, 25, 11, "Deterministic, yet unpredictable"},
    {4, 5, 7, "Nothing in these equations is left to chance: the same start gives the"},
    {5, 3, 7, "same path, step for step, every time. The system is deterministic. And yet"},
    {6, 3, 7, "its future cannot be foretold for long, because it shows"},
    {8, 19, 11, "Sensitive dependence on initial conditions."},
    {10, 5, 7, "The two runs of this program start 0.00001 apart in x, far closer than any"},
    {11, 3, 7, "measurement could ever tell. For a while they draw one curve, in white."},
    {12, 3, 7, "The tiny difference grows, on average ten times over in every two and a"},
    {13, 3, 7, "half units of time, until the runs part, yellow and cyan, and go their"},
    {14, 3, 7, "own ways. Soon they have nothing in common but the butterfly they move on."},
    {15, 3, 7, "The status line shows the distance between them growing from 1E-05 to the"},
    {16, 3, 7, "size of the butterfly; the view of x against time shows the parting best."},
    {18, 5, 7, "A meteorologist who ran such a model on an early computer once wanted to"},
    {19, 3, 7, "see part of a run again, and restarted it half way from a printout whose"},
    {20, 3, 7, "numbers were rounded to three decimals. The new run followed the old one"},
    {21, 3, 7, "for a while, then drifted away, until it showed completely different"},
    {22, 3, 7, "weather. That is why forecasts hold for days, and never for months."},
};

const text_line page_3[] = {
    {2, 31, 11, "A strange attractor"},
    {4, 5, 7, "Wherever the runs start, they are soon drawn onto the butterfly, and they"},
    {5, 3, 7, "never leave it. A run loops round one wing, the fluid rolling one way, then"},
    {6, 3, 7, "crosses to the other wing, rolling the other way. How many loops it makes"},
    {7, 3, 7, "before it crosses over differs every time, and no simple rule tells."},
    {8, 3, 7, "The middles of the wings, at x = y = 8.49 or -8.49 and z = 27, are steady"},
    {9, 3, 7, "rolls that the fluid never settles into: they push the runs away."},
    {11, 5, 7, "Yet a run never repeats itself. Were it ever to come back to a point it had"},
    {12, 3, 7, "passed, it would go round the same loop for ever after. Instead it winds"},
    {13, 3, 7, "on and on within a bounded space, over sheets that lie closer and closer"},
    {14, 3, 7, "together, and never crosses its own path. A set that draws every path to"},
    {15, 3, 7, "itself, while the paths on it never repeat and part from each other, is"},
    {16, 3, 7, "called a"},
    {18, 32, 11, "strange attractor."},
    {20, 5, 7, "Try the views: x-z shows the butterfly; x-y and y-z show it from above and"},
    {21, 3, 7, "from the side; the turning view shows its depth; and x against time shows"},
    {22, 3, 7, "the moment the two runs part; the distance view measures how fast."},
};

const text_line page_4[] = {
    {2, 23, 11, "The computer's own error, and the growth"},
    {4, 5, 7, "Each step of 0.005 is a little off the true path, and the error, small as"},
    {5, 3, 7, "it is, grows like any difference does: at t = 26 the first run is about"},
    {6, 3, 7, "0.65 away from the true path of its start, so after t = 25 the curve drawn"},
    {7, 3, 7, "is not the true one. The parting still shows right, because both runs"},
    {8, 3, 7, "carry nearly the same error, and what grows is their difference. Every"},
    {9, 3, 7, "computer's run of a chaotic system parts from the truth in the end: a"},
    {10, 3, 7, "finer step (N, the numbers page) only puts the moment off. Try 0.0005."},
    {12, 5, 7, "The distance view (V) draws log10 of the distance against t. A distance"},
    {13, 3, 7, "that grows by the same factor in every unit of time is a straight line"},
    {14, 3, 7, "there; the red line is fitted to its growing part, from the lowest distance"},
    {15, 3, 7, "until it reaches 1. Its slope, times 2.303, is the growth rate: about 0.9 a"},
    {16, 3, 7, "unit of time for the classic numbers, so the distance doubles every 0.77."},
    {18, 5, 7, "The numbers page (N) changes the separation, the start, r, s, b and the"},
    {19, 3, 7, "step. With r = 10 both runs settle on a steady roll and the distance"},
    {20, 3, 7, "shrinks; at 24.5 chaos has just begun; at 99.96 and 160 the runs end on a"},
    {21, 3, 7, "loop that repeats. T leaves a fading trail; the arrows turn the 3-D view."},
};

}  // namespace

std::string lorenz::show_title_screen() {
  m_.set_screen_mode(text_mode);
  const text_line heading[] = {{4, 30, colour::white, "The LORENZ Attractor"}};
  // Single keys do everything here, so the title screen hides the cursor.
  return shared::title_screen(m_, {.panel_column = 3, .panel_width = 76, .banner_height = 4},
                              heading, title_lines, {enter_key, "E", "Q", escape_key});
}

void lorenz::show_explanation() {
  m_.set_screen_mode(text_mode);
  m_.set_cursor(std::nullopt, std::nullopt, 0);
  shared::show_framed_page(m_, page_1);
  page_footer(1);
  shared::show_framed_page(m_, page_2);
  page_footer(2);
  shared::show_framed_page(m_, page_3);
  page_footer(3);
  shared::show_framed_page(m_, page_4);
  page_footer(4);
}

void lorenz::page_footer(int page) { shared::page_footer(m_, page, 4, 70); }

}  // namespace lorenz
