#pragma once
// How the window shows the screen at any size: at its 4:3 placement in the window, each output
// pixel the average of the screen over the area it covers. That is the screen drawn at the next
// whole multiple of the shown size with nearest pixels and scaled down smoothly, exactly: where
// the scale is whole, every screen pixel is a block of whole output pixels (sharp, as nearest
// pixels); where it is not (1.6 across at 1366 x 768), a pixel's edges blend into their
// neighbours by the share they cover, so every stroke weighs the same wherever it lies, where
// nearest pixels alone would mix strokes of 1 and 2 pixels.

#include <cstdint>
#include <vector>

#include "display/pictures/picture.h"

struct SDL_Surface;

namespace display {

// The screen pixels an output pixel covers along one axis, and by how much: weights in 1/65536
// that sum to 65536.
struct area_taps {
  std::vector<int> first, count;       // for each output pixel, its first source pixel and how many
  std::vector<std::uint32_t> weights;  // theirs, one after another
  std::vector<int> start;              // where each output pixel's weights begin
};
// The taps of `size` output pixels over `count` source pixels.
area_taps taps_over(int count, int size);

class area_scaler {
 public:
  area_scaler() = default;
  area_scaler(const area_scaler&) = delete;
  area_scaler& operator=(const area_scaler&) = delete;
  ~area_scaler();

  // Where the screen goes in a new or resized output surface, and what its scaling needs for that
  // surface's size and pixel format; false when SDL found no memory.
  bool take(const SDL_Surface* out);
  const placement& place() const { return place_; }

  // Shows screen pixels x0..x1, y0..y1 (inclusive) of `screen` (640 x 350, in the output's pixel
  // format) in the placement of `out`, as a showing of the whole screen shows them; `changed`
  // gets the output pixels that may have changed. False when SDL failed.
  bool show(SDL_Surface* screen, SDL_Surface* out, int x0, int y0, int x1, int y1,
            placement& changed);

 private:
  bool show_area(SDL_Surface* screen, SDL_Surface* out, const placement& part);

  placement place_{0, 0, platform::screen_width, platform::screen_height};
  SDL_Surface* tall_ = nullptr;  // pixel formats other than 32 bits: nearest pixels, through this
  area_taps across_, down_;
  std::vector<std::uint32_t> rows_;  // a part's screen rows averaged across, three channels each
};

// A surface of that size in the pixel format of `out`, copied rather than blended; null when SDL
// found no memory.
SDL_Surface* surface_like(const SDL_Surface* out, int width, int height);

}  // namespace display
