#include "display/pictures/area_scaler.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "display/pictures/area_scaler_renderer.h"

namespace display {

using platform::screen_height;
using platform::screen_width;
namespace {

struct surface_deleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using surface_ptr = std::unique_ptr<SDL_Surface, surface_deleter>;

surface_ptr rgb_surface(int w, int h) {
  return surface_ptr(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888));
}

std::uint32_t& at(SDL_Surface* s, int x, int y) {
  return reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(s->pixels) +
                                          static_cast<std::ptrdiff_t>(y) * s->pitch)[x];
}

std::vector<std::uint32_t> pixels(SDL_Surface* s) {
  std::vector<std::uint32_t> v;
  for (int y = 0; y < s->h; ++y)
    for (int x = 0; x < s->w; ++x) v.push_back(at(s, x, y));
  return v;
}

// Each output pixel's share of the screen pixels it covers: whole scales give one pixel each,
// others the overlaps, summing to one.
TEST(display_area_scaler, taps_weigh_the_area_each_output_pixel_covers) {
  const area_taps twice = taps_over(640, 1280);
  EXPECT_EQ(twice.first[0], 0);
  EXPECT_EQ(twice.first[1], 0);
  EXPECT_EQ(twice.first[2], 1);
  EXPECT_EQ(twice.count[3], 1);
  const area_taps down = taps_over(350, 480);  // 480 / 350: 1.37 output rows a screen row
  for (std::size_t o = 0; o < down.first.size(); ++o) {
    std::uint32_t sum = 0;
    for (int k = 0; k < down.count[o]; ++k)
      sum += down.weights[static_cast<std::size_t>(down.start[o] + k)];
    EXPECT_EQ(sum, 65536u) << o;
  }
  EXPECT_EQ(down.count[0], 1);  // row 0 covers 0..0.73 of screen row 0
  EXPECT_EQ(down.count[1], 2);  // row 1 covers 0.73..1.46: screen rows 0 and 1
  // Row 1 covers [350, 700) of 350 x 480 units, screen row 0 [0, 480): 130 of its 350.
  EXPECT_EQ(down.weights[static_cast<std::size_t>(down.start[1])], (130u * 65536 + 175) / 350);
  const area_taps small = taps_over(640, 320);  // half size: two screen pixels each
  EXPECT_EQ(small.count[5], 2);
  EXPECT_EQ(small.weights[static_cast<std::size_t>(small.start[5])], 32768u);
}

// White lines one pixel wide, one every 17 columns and rows, at every phase of a scale.
void paint_lines(SDL_Surface* screen) {
  SDL_FillRect(screen, nullptr, 0);
  for (int x = 8; x < screen_width; x += 17)
    for (int y = 0; y < screen_height; ++y) at(screen, x, y) = 0xffffff;
  for (int y = 8; y < screen_height - 8; y += 17)
    for (int x = 0; x < 300; ++x) at(screen, x, y) = 0xffffff;
}

// The lightest and heaviest of the lines of paint_lines as shown in placement `p` of `out`: each
// line's white summed across the output pixels around it (from 8 screen pixels before it to 8
// after), along a row under the horizontal lines and along a column crossing them.
std::pair<int, int> line_weights(SDL_Surface* out, const placement& p, bool across) {
  const auto weight = [&](int line) {
    const int at0 = across ? p.x : p.y, size = across ? p.width : p.height;
    const int count = across ? screen_width : screen_height;
    const int from = at0 + (line - 8) * size / count, to = at0 + (line + 9) * size / count;
    int sum = 0;
    for (int o = from; o < to; ++o)
      sum += static_cast<int>(
          (across ? at(out, o, p.y + p.height - 2) : at(out, p.x + 150 * p.width / 640, o)) & 0xff);
    return sum;
  };
  const int count = across ? screen_width : screen_height;
  int least = 1 << 30, most = 0;
  for (int line = 8; line + 9 <= count - (across ? 0 : 8); line += 17) {
    least = std::min(least, weight(line));
    most = std::max(most, weight(line));
  }
  return {least, most};
}

const std::pair<int, int> odd_sizes[] = {{1366, 768}, {1024, 768}, {1000, 700}, {1920, 1080}};

// At scales that are not whole (1366 x 768: 1.6 across, 2.19 down; 1024 x 768 the same), every
// one-pixel line of the screen shows with the same weight wherever it lies, where nearest pixels
// alone would make some lines one output pixel wide and others two.
TEST(display_area_scaler, strokes_weigh_the_same_at_any_position) {
  for (const auto& [area_w, area_h] : odd_sizes) {
    const std::string where = std::to_string(area_w) + "x" + std::to_string(area_h);
    auto screen = rgb_surface(screen_width, screen_height);
    auto out = rgb_surface(area_w, area_h);
    ASSERT_TRUE(screen && out);
    area_scaler shown;
    ASSERT_TRUE(shown.take(out.get())) << SDL_GetError();
    paint_lines(screen.get());
    placement changed{};
    ASSERT_TRUE(
        shown.show(screen.get(), out.get(), 0, 0, screen_width - 1, screen_height - 1, changed));
    // Nearest pixels alone give some lines twice the weight of others; here all weigh the same,
    // but for rounding.
    for (const bool across : {true, false}) {
      const auto [least, most] = line_weights(out.get(), shown.place(), across);
      EXPECT_GT(least, 0) << where;
      EXPECT_LE(most - least, 2) << where << (across ? " across" : " down");
    }
  }
}

// The renderer's nearest upscale then smooth scale keeps the lines' weights within what
// stroke_spread foretells, on SDL's software renderer (the one under every desktop): close at a
// projector's 1920 x 1080, too far apart at 1024 x 768 and 1280 x 960 (2.74 rows a screen row)
// for the window to use it there.
TEST(display_area_scaler, the_renderer_keeps_strokes_as_foretold) {
  struct size_case {
    int w, h;
    bool kept;
  };
  for (const auto& [area_w, area_h, kept] :
       {size_case{1920, 1080, true}, {2560, 1440, true}, {1280, 960, false}, {1024, 768, false}}) {
    const std::string where = std::to_string(area_w) + "x" + std::to_string(area_h);
    EXPECT_EQ(renderer_scaler::keeps_strokes(area_w, area_h), kept) << where;
    auto screen = rgb_surface(screen_width, screen_height);
    auto out = rgb_surface(area_w, area_h);
    ASSERT_TRUE(screen && out);
    paint_lines(screen.get());
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(out.get());
    ASSERT_NE(renderer, nullptr) << SDL_GetError();
    {
      renderer_scaler shown;
      ASSERT_TRUE(shown.take(renderer, area_w, area_h)) << SDL_GetError();
      ASSERT_TRUE(
          shown.show(static_cast<const std::uint32_t*>(screen->pixels), 0, screen_height - 1))
          << SDL_GetError();
      SDL_RenderPresent(renderer);
      const placement p = shown.place();
      for (const bool across : {true, false}) {
        const auto [least, most] = line_weights(out.get(), p, across);
        const double spread =
            stroke_spread(across ? screen_width : screen_height, across ? p.width : p.height);
        const double mean =
            255.0 * (across ? p.width : p.height) / (across ? screen_width : screen_height);
        EXPECT_GT(least, 0) << where;
        // At most the model's spread, but for the rounding of each output pixel to a level.
        EXPECT_LE(most - least, spread * mean + 4)
            << where << (across ? " across " : " down ") << least << ".." << most;
      }
    }
    SDL_DestroyRenderer(renderer);
  }
}

// A part shown after a change gives the picture that showing the whole changed screen gives.
TEST(display_area_scaler, a_part_shows_as_the_whole_would) {
  auto screen = rgb_surface(screen_width, screen_height);
  auto out = rgb_surface(1366, 768);
  auto fresh = rgb_surface(1366, 768);
  ASSERT_TRUE(screen && out && fresh);
  for (int y = 0; y < screen_height; ++y)
    for (int x = 0; x < screen_width; ++x)
      at(screen.get(), x, y) = (x * 7 + y * 13) % 3 ? 0xaa00 : 0x5555ff;
  area_scaler shown, whole;
  ASSERT_TRUE(shown.take(out.get()) && whole.take(fresh.get()));
  placement changed{};
  ASSERT_TRUE(
      shown.show(screen.get(), out.get(), 0, 0, screen_width - 1, screen_height - 1, changed));
  for (int y = 100; y <= 120; ++y)
    for (int x = 300; x <= 330; ++x) at(screen.get(), x, y) = 0xffff55;
  ASSERT_TRUE(shown.show(screen.get(), out.get(), 300, 100, 330, 120, changed));
  ASSERT_TRUE(
      whole.show(screen.get(), fresh.get(), 0, 0, screen_width - 1, screen_height - 1, changed));
  EXPECT_EQ(pixels(out.get()), pixels(fresh.get()));
}

}  // namespace
}  // namespace display
