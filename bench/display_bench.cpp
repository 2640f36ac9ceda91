// The window's presentation of a whole changed screen, a frame's work while a drawing runs flat
// out: today's area averaging on the CPU, and the renderer's nearest upscale and smooth scale,
// at 1024 x 768 and 1920 x 1080. The renderer here is SDL's software renderer drawing into a
// surface, as on a desktop without a GPU; a GPU renderer does the scale off the CPU.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "display/pictures/area_scaler.h"
#include "display/pictures/area_scaler_renderer.h"

namespace {

using platform::screen_height;
using platform::screen_width;

std::vector<std::uint32_t> busy_screen() {
  std::vector<std::uint32_t> screen(static_cast<std::size_t>(screen_width) * screen_height);
  for (std::size_t i = 0; i < screen.size(); ++i)
    screen[i] = (i * 2654435761u) % 7 ? 0xaa00 : 0xffff55;
  return screen;
}

void area_average(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  std::vector<std::uint32_t> pixels = busy_screen();
  SDL_Surface* screen = SDL_CreateRGBSurfaceWithFormatFrom(
      pixels.data(), screen_width, screen_height, 32, screen_width * 4, SDL_PIXELFORMAT_RGB888);
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
  display::area_scaler scaler;
  if (screen == nullptr || out == nullptr || !scaler.take(out)) state.SkipWithError("no surface");
  display::placement changed{};
  for (auto _ : state) scaler.show(screen, out, 0, 0, screen_width - 1, screen_height - 1, changed);
  SDL_FreeSurface(out);
  SDL_FreeSurface(screen);
}

void renderer_scale(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  std::vector<std::uint32_t> pixels = busy_screen();
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
  SDL_Renderer* renderer = out != nullptr ? SDL_CreateSoftwareRenderer(out) : nullptr;
  {
    display::renderer_scaler scaler;
    if (renderer == nullptr || !scaler.take(renderer, w, h)) state.SkipWithError("no renderer");
    for (auto _ : state) {
      scaler.show(pixels.data(), 0, screen_height - 1);
      SDL_RenderPresent(renderer);
    }
  }
  if (renderer != nullptr) SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(out);
}

}  // namespace

BENCHMARK(area_average)->Args({1024, 768})->Args({1920, 1080})->Unit(benchmark::kMillisecond);
BENCHMARK(renderer_scale)->Args({1024, 768})->Args({1920, 1080})->Unit(benchmark::kMillisecond);
