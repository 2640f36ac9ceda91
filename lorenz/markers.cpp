// The markers at the runs' heads, and the pixels they cover.

#include "lorenz/colours.h"
#include "lorenz/lorenz.h"

namespace lorenz {

namespace {
// A marker covers five pixels across and three down: about square on a screen shown at 4:3.
constexpr int marker_half_width = 2, marker_half_height = 1;
}  // namespace

void lorenz::hide_markers() {
  const platform::machine::unpaced repaint(m_);
  // The second was drawn last, so it goes first.
  for (std::size_t k = markers_.size(); k-- > 0;) {
    marker& mark = markers_[k];
    if (!mark.shown) continue;
    std::size_t i = 0;
    for (int dy = -marker_half_height; dy <= marker_half_height; ++dy)
      for (int dx = -marker_half_width; dx <= marker_half_width; ++dx, ++i)
        if (mark.under[i] >= 0) m_.plot(mark.x + dx, mark.y + dy, mark.under[i]);
    mark.shown = false;
  }
}

void lorenz::show_markers() {
  const platform::machine::unpaced repaint(m_);
  hide_markers();
  const std::int64_t last = history_.last_step();
  const pixel head_1 = projection_.of(shown_point(last, false), last);
  const pixel head_2 = projection_.of(shown_point(last, true), last);
  // One marker where one curve is drawn: the distance's, the first run's alone, or both at one
  // place.
  const bool one = view_ == view::distance || !run_2_on_ || head_1 == head_2;
  const int colour_1 = view_ == view::distance ? colour::white
                       : one && run_2_on_      ? both_colour
                                               : run_1_colour;
  const struct {
    pixel at;
    int colour;
    bool wanted;
  } heads[] = {{head_1, colour_1, true}, {head_2, run_2_colour, !one}};
  for (std::size_t k = 0; k < markers_.size(); ++k) {
    if (!heads[k].wanted) continue;
    marker& mark = markers_[k];
    mark.x = heads[k].at.x;
    mark.y = heads[k].at.y;
    std::size_t i = 0;
    for (int dy = -marker_half_height; dy <= marker_half_height; ++dy)
      for (int dx = -marker_half_width; dx <= marker_half_width; ++dx, ++i)
        mark.under[i] = m_.point(mark.x + dx, mark.y + dy);
    m_.draw_line(mark.x - marker_half_width, mark.y - marker_half_height,
                 mark.x + marker_half_width, mark.y + marker_half_height, heads[k].colour,
                 platform::line_shape::filled_box);
    mark.shown = true;
  }
}

}  // namespace lorenz
