// The colours: escape counts in bands of fifteen colours round the colour circle, wider bands,
// smooth colours from the fractional count, and the turning palette.

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "mm/internal.h"
#include "mm/mm.h"
#include "platform/convert.h"

namespace mm {

using platform::screen_width;
namespace colour = platform::colour;

int band_colour(int count) {
  if (count <= 0) return colour::black;
  // Round the colour circle from dark blue to dark grey, so that neighbouring counts get
  // neighbouring colours and the bands read as rings rather than noise.
  constexpr std::array<int, 15> bands = {
      colour::blue,          colour::light_blue,  colour::cyan,     colour::light_cyan,
      colour::green,         colour::light_green, colour::yellow,   colour::white,
      colour::light_grey,    colour::brown,       colour::red,      colour::light_red,
      colour::light_magenta, colour::magenta,     colour::dark_grey};
  return bands[static_cast<std::size_t>((count - 1) % 15)];
}

int pixel_colour(const escape& e, const colouring& c) {
  if (e.count <= 0) return colour::black;
  const int width = std::max(c.band_width, 1);
  long long band = 0;
  if (c.smooth) {
    // The logarithm of the fractional count: bands widen as the counts grow, so a deep view's
    // thousands of steps still show as broad rings; no pixel takes a colour its neighbours lack.
    band = platform::floor_clamped(smooth_bands_per_doubling * std::log2(1.0 + e.fraction) / width,
                                   0, 1'000'000);
  } else {
    band = (e.count - 1) / width;
  }
  return band_colour(static_cast<int>((band + c.turn) % 15) + 1);
}

bool mm::handle_colour_key(const std::string& key) {
  if (key == "B") {
    const auto* width = std::find(band_widths.begin(), band_widths.end(), colouring_.band_width);
    colouring_.band_width = width == band_widths.end() || width + 1 == band_widths.end()
                                ? band_widths.front()
                                : *(width + 1);
  } else if (key == "F") {
    colouring_.smooth = !colouring_.smooth;
  } else if (key == "C") {
    turning_ = !turning_;
    show_status();
    return true;
  } else {
    return false;
  }
  recolour();
  show_status();
  return true;
}

void mm::recolour() {
  for (int y = 0; y < next_row_; ++y)
    for (int x = 0; x < screen_width; ++x)
      picture_[at(x, y)] = static_cast<std::uint8_t>(pixel_colour(counts_[at(x, y)], colouring_));
  repaint_rows(0, next_row_ - 1);
}

void mm::turn_colours() {
  colouring_.turn = (colouring_.turn + 1) % 15;
  recolour();
}

}  // namespace mm
