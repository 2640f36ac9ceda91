#include "display/pictures/area_scaler.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>

namespace display {

using platform::screen_height;
using platform::screen_width;

SDL_Surface* surface_like(const SDL_Surface* out, int width, int height) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, out->format->BitsPerPixel,
                                                  out->format->format);
  // An alpha channel would make SDL blend rather than copy.
  if (s != nullptr) SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
  return s;
}

area_taps taps_over(int count, int size) {
  area_taps t;
  // Output pixel o covers [o * count, (o + 1) * count) and source pixel s [s * size, (s + 1) *
  // size), both in units of 1 / (count * size) of the axis.
  for (int o = 0; o < size; ++o) {
    const std::int64_t low = std::int64_t{o} * count, high = low + count;
    const int s0 = static_cast<int>(low / size), s1 = static_cast<int>((high - 1) / size);
    t.first.push_back(s0);
    t.count.push_back(s1 - s0 + 1);
    t.start.push_back(static_cast<int>(t.weights.size()));
    std::uint32_t sum = 0, biggest = 0;
    std::size_t at_biggest = t.weights.size();
    for (int s = s0; s <= s1; ++s) {
      const std::int64_t overlap =
          std::min(high, std::int64_t{s + 1} * size) - std::max(low, std::int64_t{s} * size);
      const auto w = static_cast<std::uint32_t>((overlap * 65536 + count / 2) / count);
      if (w > biggest) {
        biggest = w;
        at_biggest = t.weights.size();
      }
      t.weights.push_back(w);
      sum += w;
    }
    t.weights[at_biggest] += 65536 - sum;  // rounding: the weights sum to one exactly
  }
  return t;
}

area_scaler::~area_scaler() {
  if (tall_ != nullptr) SDL_FreeSurface(tall_);
}

bool area_scaler::take(const SDL_Surface* out) {
  if (tall_ != nullptr) SDL_FreeSurface(tall_);
  tall_ = nullptr;
  place_ = place_4_3(out->w, out->h);
  if (out->format->BytesPerPixel != 4)
    return (tall_ = surface_like(out, screen_width, place_.height)) != nullptr;
  across_ = taps_over(screen_width, place_.width);
  down_ = taps_over(screen_height, place_.height);
  return true;
}

bool area_scaler::show(SDL_Surface* screen, SDL_Surface* out, int x0, int y0, int x1, int y1,
                       placement& changed) {
  if (tall_ != nullptr) return stretch_part(screen, tall_, out, place_, x0, y0, x1, y1, changed);
  // An output pixel shows only the screen pixels it covers: the part is all that changes.
  const placement c = covering(place_, x0, y0, x1, y1);
  const int left = std::max(c.x, place_.x), top = std::max(c.y, place_.y);
  const int right = std::min(c.x + c.width, place_.x + place_.width);
  const int bottom = std::min(c.y + c.height, place_.y + place_.height);
  changed = {left, top, right - left, bottom - top};
  if (changed.width <= 0 || changed.height <= 0) return true;
  if (SDL_LockSurface(screen) != 0) return false;
  if (SDL_LockSurface(out) != 0) {
    SDL_UnlockSurface(screen);
    return false;
  }
  const bool shown = show_area(screen, out, changed);
  SDL_UnlockSurface(out);
  SDL_UnlockSurface(screen);
  return shown;
}

bool area_scaler::show_area(SDL_Surface* screen, SDL_Surface* out, const placement& part) {
  const SDL_PixelFormat* f = out->format;
  const int shifts[3] = {f->Rshift, f->Gshift, f->Bshift};
  const int ox0 = part.x - place_.x, oy0 = part.y - place_.y;
  const int sy0 = down_.first[static_cast<std::size_t>(oy0)];
  const std::size_t last = static_cast<std::size_t>(oy0 + part.height - 1);
  const int sy1 = down_.first[last] + down_.count[last] - 1;
  // Across first: each screen row the part needs, averaged over each output column's area.
  const auto width = static_cast<std::size_t>(part.width);
  rows_.resize(static_cast<std::size_t>(sy1 - sy0 + 1) * width * 3);
  for (int sy = sy0; sy <= sy1; ++sy) {
    const auto* from = reinterpret_cast<const std::uint32_t*>(
        static_cast<const std::uint8_t*>(screen->pixels) + std::ptrdiff_t{sy} * screen->pitch);
    std::uint32_t* row = rows_.data() + static_cast<std::size_t>(sy - sy0) * width * 3;
    for (std::size_t i = 0; i < width; ++i) {
      const auto o = static_cast<std::size_t>(ox0) + i;
      const std::uint32_t* w = across_.weights.data() + across_.start[o];
      const std::uint32_t* p = from + across_.first[o];
      std::uint32_t sum[3] = {0, 0, 0};  // at most 255 x 65536
      for (int k = 0; k < across_.count[o]; ++k)
        for (int c = 0; c < 3; ++c) sum[c] += w[k] * ((p[k] >> shifts[c]) & 0xff);
      // Kept to 1/256 of a level: at most 65280, so that a sum of the next pass fits 32 bits.
      for (int c = 0; c < 3; ++c) row[i * 3 + c] = (sum[c] + 128) >> 8;
    }
  }
  // Then down: each output row from the rows it covers.
  for (int oy = oy0; oy < oy0 + part.height; ++oy) {
    const auto o = static_cast<std::size_t>(oy);
    const std::uint32_t* w = down_.weights.data() + down_.start[o];
    auto* to = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(out->pixels) +
                                                std::ptrdiff_t{place_.y + oy} * out->pitch) +
               part.x;
    for (std::size_t i = 0; i < width; ++i) {
      std::uint32_t sum[3] = {0, 0, 0};  // weights summing to 65536, each value at most 65280
      for (int k = 0; k < down_.count[o]; ++k) {
        const std::uint32_t* from =
            rows_.data() + (static_cast<std::size_t>(down_.first[o] + k - sy0) * width + i) * 3;
        for (int c = 0; c < 3; ++c) sum[c] += from[c] * w[k];
      }
      std::uint32_t p = f->Amask;
      for (int c = 0; c < 3; ++c) p |= ((sum[c] + (1u << 23)) >> 24) << shifts[c];
      to[i] = p;
    }
  }
  return true;
}

}  // namespace display
