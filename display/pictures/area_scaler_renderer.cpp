#include "display/pictures/area_scaler_renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace display {

using platform::screen_height;
using platform::screen_width;

namespace {

// The largest whole multiple of `count` at or below `size`.
int whole_multiple(int count, int size) { return std::max(1, size / count); }

}  // namespace

double stroke_spread(int count, int size) {
  const int k = whole_multiple(count, size), texels = count * k;
  const double step = static_cast<double>(texels) / size;  // texels an output pixel, at most 1
  const auto lit = [&](int i, int line) {
    i = std::clamp(i, 0, texels - 1);
    return i >= line * k && i < (line + 1) * k ? 1.0 : 0.0;
  };
  double least = 1e30, most = 0, sum = 0;
  // Each line's weight: the smooth scale's samples of it, each at its output pixel's centre.
  for (int line = 1; line + 1 < count; ++line) {
    const int o0 = static_cast<int>(std::floor((line * k - 1) / step)) - 1;
    const int o1 = static_cast<int>(std::ceil(((line + 1) * k + 1) / step)) + 1;
    double weight = 0;
    for (int o = std::max(o0, 0); o <= std::min(o1, size - 1); ++o) {
      const double c = (o + 0.5) * step - 0.5;
      const int i = static_cast<int>(std::floor(c));
      const double f = c - i;
      weight += (1 - f) * lit(i, line) + f * lit(i + 1, line);
    }
    least = std::min(least, weight);
    most = std::max(most, weight);
    sum += weight;
  }
  return count > 2 ? (most - least) / (sum / (count - 2)) : 0;
}

bool renderer_scaler::keeps_strokes(int out_width, int out_height) {
  const placement p = place_4_3(out_width, out_height);
  return stroke_spread(screen_width, p.width) <= most_spread &&
         stroke_spread(screen_height, p.height) <= most_spread;
}

renderer_scaler::~renderer_scaler() { drop(); }

void renderer_scaler::drop() {
  if (big_ != nullptr) SDL_DestroyTexture(big_);
  if (screen_ != nullptr) SDL_DestroyTexture(screen_);
  big_ = screen_ = nullptr;
}

bool renderer_scaler::take(SDL_Renderer* renderer, int out_width, int out_height) {
  drop();
  renderer_ = renderer;
  place_ = place_4_3(out_width, out_height);
  // The smooth scale only grows: each output pixel between two texels at most.
  across_ = whole_multiple(screen_width, place_.width);
  down_ = whole_multiple(screen_height, place_.height);
  if (SDL_RenderTargetSupported(renderer) != SDL_TRUE) return false;
  screen_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                              screen_width, screen_height);
  big_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET,
                           screen_width * across_, screen_height * down_);
  if (screen_ == nullptr || big_ == nullptr ||
      SDL_SetTextureScaleMode(screen_, SDL_ScaleModeNearest) != 0 ||
      SDL_SetTextureScaleMode(big_, SDL_ScaleModeLinear) != 0 ||
      SDL_SetTextureBlendMode(screen_, SDL_BLENDMODE_NONE) != 0 ||
      SDL_SetTextureBlendMode(big_, SDL_BLENDMODE_NONE) != 0) {
    drop();
    return false;
  }
  return true;
}

bool renderer_scaler::show(const std::uint32_t* screen, int y0, int y1) {
  if (big_ == nullptr) return false;
  const SDL_Rect rows{0, y0, screen_width, y1 - y0 + 1};
  const SDL_Rect tall{0, y0 * down_, screen_width * across_, rows.h * down_};
  const SDL_Rect to{place_.x, place_.y, place_.width, place_.height};
  const bool drawn =
      SDL_UpdateTexture(screen_, &rows, screen + static_cast<std::ptrdiff_t>(y0) * screen_width,
                        screen_width * 4) == 0 &&
      SDL_SetRenderTarget(renderer_, big_) == 0 &&
      SDL_RenderCopy(renderer_, screen_, &rows, &tall) == 0 &&
      SDL_SetRenderTarget(renderer_, nullptr) == 0 &&
      SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255) == 0 && SDL_RenderClear(renderer_) == 0 &&
      SDL_RenderCopy(renderer_, big_, nullptr, &to) == 0;
  if (!drawn) SDL_SetRenderTarget(renderer_, nullptr);
  return drawn;
}

}  // namespace display
