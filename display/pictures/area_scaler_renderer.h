#pragma once
// The window's picture drawn by SDL's renderer: the screen stretched by a whole number of pixels
// each way with nearest pixels into a texture, then that texture scaled smoothly into the 4:3
// placement. The whole multiple is the largest at or below the shown size, so the smooth scale
// only ever grows, by less than twice: at whole scales the picture is as sharp as nearest pixels,
// elsewhere a stroke's edges blend into their neighbours, so that strokes weigh nearly the same
// wherever they lie. Nearly: unlike the area averaging of area_scaler.h the smooth scale is not
// exact, by up to a tenth at some sizes, so the window uses it only where keeps_strokes says.

#include <cstdint>

#include "display/pictures/picture.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace display {

// How much one-pixel strokes of a screen of `count` pixels along an axis differ in weight once
// stretched to `size` pixels by renderer_scaler: the heaviest less the lightest, over their mean.
double stroke_spread(int count, int size);

class renderer_scaler {
 public:
  // The spread this presentation allows, across and down: beyond it the window averages on the
  // CPU.
  static constexpr double most_spread = 1.0 / 32;
  // Whether an output of that size shows every stroke within most_spread of the others.
  static bool keeps_strokes(int out_width, int out_height);

  renderer_scaler() = default;
  renderer_scaler(const renderer_scaler&) = delete;
  renderer_scaler& operator=(const renderer_scaler&) = delete;
  ~renderer_scaler();

  // The textures for an output of that size; false when the renderer cannot make them (no
  // target textures, or no memory).
  bool take(SDL_Renderer* renderer, int out_width, int out_height);
  const placement& place() const { return place_; }
  // The whole multiple each way, once taken.
  int across() const { return across_; }
  int down() const { return down_; }

  // Uploads screen rows y0..y1 (inclusive) of `screen` (640 x 350, 0x00RRGGBB) and draws the
  // whole picture, black around it, into the renderer's output (not yet presented). False when
  // the renderer failed: the textures are then to be taken again.
  bool show(const std::uint32_t* screen, int y0, int y1);

  // Lets go of the textures, as before their renderer goes.
  void drop();

 private:
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* screen_ = nullptr;  // 640 x 350, drawn with nearest pixels
  SDL_Texture* big_ = nullptr;     // the whole multiple, drawn smoothly
  placement place_{0, 0, 0, 0};
  int across_ = 0, down_ = 0;
};

}  // namespace display
