#pragma once
// The colours of lorenz's picture, shared by the files that draw it.

#include "platform/colours.h"

namespace lorenz {

namespace colour = platform::colour;

// The colours of the picture: each run its own, white where both draw the same pixels. In the
// trail, older parts fade through darker colours: newest, older, oldest.
inline constexpr int run_1_colours[] = {colour::yellow, colour::brown, colour::red};
inline constexpr int run_2_colours[] = {colour::light_cyan, colour::cyan, colour::blue};
inline constexpr int both_colours[] = {colour::white, colour::light_grey, colour::dark_grey};
inline constexpr int distance_colours[] = {colour::light_green, colour::green, colour::dark_grey};
inline constexpr int run_1_colour = run_1_colours[0];
inline constexpr int run_2_colour = run_2_colours[0];
inline constexpr int both_colour = both_colours[0];
inline constexpr int fit_colour = colour::light_red;
inline constexpr int axis_colour = colour::dark_grey;
inline constexpr int label_colour = colour::light_grey;
inline constexpr int border_colour = colour::brown;

}  // namespace lorenz
