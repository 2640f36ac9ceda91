#include "display/pictures/picture.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

namespace display {
namespace {

TEST(display_picture, placement_keeps_4_3_centred_and_prefers_whole_multiples) {
  struct example {
    int area_w, area_h;
    placement expected;
  };
  const example examples[] = {
      {640, 480, {0, 0, 640, 480}},       {1280, 960, {0, 0, 1280, 960}},
      {1920, 1080, {240, 0, 1440, 1080}},  // 1280 would lose too much
      {1300, 1000, {10, 20, 1280, 960}},   // close to twice 640: every column two pixels
      {1200, 600, {200, 0, 800, 600}},     // wide window: black bars left and right
      {1000, 500, {180, 10, 640, 480}},    // 666 x 500 is close enough to 640 x 480
      {800, 1000, {0, 200, 800, 600}},     // tall window: bars above and below
      {100, 50, {17, 0, 66, 50}},
  };
  for (const example& e : examples) {
    const placement p = place_4_3(e.area_w, e.area_h);
    EXPECT_EQ(p.x, e.expected.x) << e.area_w << "x" << e.area_h;
    EXPECT_EQ(p.y, e.expected.y) << e.area_w << "x" << e.area_h;
    EXPECT_EQ(p.width, e.expected.width) << e.area_w << "x" << e.area_h;
    EXPECT_EQ(p.height, e.expected.height) << e.area_w << "x" << e.area_h;
  }
}

TEST(display_picture, the_aspect_correct_picture_shows_the_screen_pixel_under_each_centre) {
  picture screen{640, 350, std::vector<std::uint32_t>(640 * 350)};
  for (int y = 0; y < 350; ++y)
    for (int x = 0; x < 640; ++x)
      screen.pixels[y * 640 + x] = static_cast<std::uint32_t>(y << 12 | x);
  struct example {
    int width, height;
  };
  // The screenshot key's 1280 x 960 (the default), the narrowest and widest of `png FILE WIDTH`,
  // and widths that are no multiple of 640 or of 4.
  const example examples[] = {{1280, 960}, {640, 480},  {5120, 3840},
                              {1000, 750}, {1283, 962}, {1921, 1441}};
  for (const example& e : examples) {
    const picture shot = e.width == 1280 ? aspect_correct(screen) : aspect_correct(screen, e.width);
    ASSERT_EQ(shot.width, e.width);
    ASSERT_EQ(shot.height, e.height) << e.width;
    ASSERT_EQ(shot.pixels.size(), static_cast<std::size_t>(e.width) * e.height);
    // SDL's nearest stretch, as the window shows it: the centre of output pixel i stepped in 16.16
    // fixed point, which lands one screen pixel short of the exact centre's only where that lies
    // within a few hundredths of a pixel past a boundary.
    const auto source = [](int i, int from, int to) {
      const std::uint32_t step = (static_cast<std::uint32_t>(from) << 16) / to;
      return static_cast<int>((step / 2 + static_cast<std::uint32_t>(i) * step) >> 16);
    };
    for (int y = 0; y < e.height; ++y)
      for (int x = 0; x < e.width; ++x) {
        const int sx = source(x, 640, e.width), sy = source(y, 350, e.height);
        ASSERT_EQ(shot.pixels[static_cast<std::size_t>(y) * e.width + x],
                  screen.pixels[sy * 640 + sx])
            << e.width << " wide, at " << x << "," << y;
      }
  }
}

// Surfaces for the window's stretch: the screen, the stretch to full height, the output area.
struct display_stretch : ::testing::Test {
  std::vector<std::uint32_t> screen = std::vector<std::uint32_t>(640 * 350);
  SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(screen.data(), 640, 350, 32, 640 * 4,
                                                         SDL_PIXELFORMAT_RGB888);
  ~display_stretch() override { SDL_FreeSurface(from); }
  static SDL_Surface* surface(int w, int h) {
    return SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
  }
  static std::vector<std::uint32_t> pixels(SDL_Surface* s) {
    std::vector<std::uint32_t> v;
    for (int y = 0; y < s->h; ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(
          static_cast<const std::uint8_t*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch);
      v.insert(v.end(), row, row + s->w);
    }
    return v;
  }
};

TEST_F(display_stretch, a_part_lands_exactly_where_the_whole_screen_does) {
  for (int y = 0; y < 350; ++y)
    for (int x = 0; x < 640; ++x) screen[y * 640 + x] = static_cast<std::uint32_t>(y << 12 | x);
  struct box {
    int x0, y0, x1, y1;
  };
  const box boxes[] = {{8, 39, 15, 40},       // a text cursor
                       {0, 0, 0, 0},          // the corners
                       {639, 349, 639, 349},  //
                       {0, 98, 639, 111},     // a line of text
                       {317, 3, 318, 346}};
  // Window areas: whole multiples, 1280 x 960 and 1440 x 1080 pictures, odd and small sizes.
  const std::pair<int, int> areas[] = {{640, 480},  {1300, 1000}, {1920, 1080},
                                       {1000, 500}, {333, 250},   {1023, 767}};
  for (const auto& [area_w, area_h] : areas) {
    const placement p = place_4_3(area_w, area_h);
    const std::string where = std::to_string(area_w) + "x" + std::to_string(area_h);
    SDL_Surface* tall = surface(640, p.height);
    SDL_Surface* out = surface(area_w, area_h);
    SDL_Surface* whole = surface(area_w, area_h);
    ASSERT_TRUE(tall != nullptr && out != nullptr && whole != nullptr);
    placement changed{};
    ASSERT_TRUE(stretch_part(from, tall, out, p, 0, 0, 639, 349, changed)) << SDL_GetError();
    // The same picture as SDL's own stretch of the whole screen in one blit.
    SDL_Rect all{p.x, p.y, p.width, p.height};
    ASSERT_EQ(SDL_BlitScaled(from, nullptr, whole, &all), 0);
    ASSERT_EQ(pixels(out), pixels(whole)) << where;

    for (const box& b : boxes) {
      for (int y = b.y0; y <= b.y1; ++y)
        for (int x = b.x0; x <= b.x1; ++x) screen[y * 640 + x] ^= 0x800000u;
      const std::vector<std::uint32_t> before = pixels(out);
      ASSERT_TRUE(stretch_part(from, tall, out, p, b.x0, b.y0, b.x1, b.y1, changed));
      ASSERT_EQ(SDL_BlitScaled(from, nullptr, whole, &all), 0);
      const std::vector<std::uint32_t> after = pixels(out);
      ASSERT_EQ(after, pixels(whole)) << where << " box at " << b.x0 << "," << b.y0;
      for (int y = 0; y < area_h; ++y)  // only what `changed` says needs sending
        for (int x = 0; x < area_w; ++x)
          if (after[y * area_w + x] != before[y * area_w + x]) {
            ASSERT_TRUE(x >= changed.x && x < changed.x + changed.width && y >= changed.y &&
                        y < changed.y + changed.height)
                << where << " pixel " << x << "," << y;
          }
    }
    // One screen pixel sends little more than the pixels that show it.
    ASSERT_TRUE(stretch_part(from, tall, out, p, 100, 200, 100, 200, changed));
    EXPECT_LE(changed.width, (p.width + 639) / 640 + 3) << where;
    EXPECT_LE(changed.height, (p.height + 349) / 350 + 3) << where;
    for (SDL_Surface* s : {tall, out, whole}) SDL_FreeSurface(s);
  }
}

struct display_screen : ::testing::Test {
  std::unique_ptr<platform::video_memory> vm = std::make_unique<platform::video_memory>();
  void SetUp() override { platform::reset_video_memory(*vm); }
  std::uint32_t at(const picture& p, int x, int y) {
    return p.pixels[static_cast<std::size_t>(y) * p.width + x];
  }
};

TEST_F(display_screen, pixels_show_through_the_palette) {
  vm->pixels[0][0] = 6;
  vm->pixels[349][639] = 15;
  vm->pixels[10][10] = 0xf3;  // garbage from another process reads as its low four bits
  vm->pixels[5][5] = 2;
  vm->palette[2] = 0x3c;  // index 2 now shows light red
  const picture p = screen_picture(*vm);
  ASSERT_EQ(p.width, 640);
  ASSERT_EQ(p.height, 350);
  EXPECT_EQ(at(p, 0, 0), 0xaa5500u);  // brown
  EXPECT_EQ(at(p, 639, 349), 0xffffffu);
  EXPECT_EQ(at(p, 10, 10), 0x00aaaau);
  EXPECT_EQ(at(p, 5, 5), 0xff5555u);
  EXPECT_EQ(at(p, 1, 0), 0u);
}

TEST_F(display_screen, the_cursor_underlines_its_cell_in_text_mode_only) {
  vm->cursor_row = 3;
  vm->cursor_column = 2;
  vm->text[2][1].foreground = 14;
  std::vector<std::uint32_t> out(640 * 350, 0);
  paint_cursor(*vm, out.data());
  int lit = 0;
  for (std::uint32_t c : out) lit += c != 0;
  EXPECT_EQ(lit, 16);  // two scan lines of eight pixels
  EXPECT_EQ(out[(2 * 14 + 11) * 640 + 8], 0xffff55u);
  EXPECT_EQ(out[(2 * 14 + 12) * 640 + 15], 0xffff55u);

  for (auto change : {+[](platform::video_memory& v) { v.cursor_visible = 0; },
                      +[](platform::video_memory& v) { v.mode = 9; },
                      +[](platform::video_memory& v) { v.cursor_row = 26; }}) {
    platform::reset_video_memory(*vm);
    change(*vm);
    std::vector<std::uint32_t> none(640 * 350, 0);
    paint_cursor(*vm, none.data());
    EXPECT_EQ(std::count(none.begin(), none.end(), 0u), 640 * 350);
  }
}

TEST_F(display_screen, screenshots_are_4_3_and_png_files_read_back_exactly) {
  for (int x = 0; x < 640; ++x) vm->pixels[349][x] = 12;
  vm->pixels[0][639] = 9;
  const picture shot = aspect_correct(screen_picture(*vm));
  ASSERT_EQ(shot.width, 1280);
  ASSERT_EQ(shot.height, 960);
  EXPECT_EQ(at(shot, 1279, 0), 0x5555ffu);
  EXPECT_EQ(at(shot, 1278, 0), 0x5555ffu);
  EXPECT_EQ(at(shot, 1277, 0), 0u);
  EXPECT_EQ(at(shot, 0, 959), 0xff5555u);
  EXPECT_EQ(at(shot, 0, 957), 0xff5555u);  // the last screen row covers 2 or 3 rows
  EXPECT_EQ(at(shot, 0, 955), 0u);

  char dir[] = "/tmp/chaoslab_picture_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string path = std::string(dir) + "/shot.png";
  std::string error;
  ASSERT_TRUE(write_png(path, shot, true, error)) << error;
  EXPECT_FALSE(write_png(path, shot, true, error));  // never replaces a screenshot
  EXPECT_EQ(errno, EEXIST);
  ASSERT_TRUE(write_png(path, shot, false, error)) << error;

  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  ASSERT_NE(png_image_begin_read_from_file(&image, path.c_str()), 0);
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_NE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr), 0);
  ASSERT_EQ(image.width, 1280u);
  ASSERT_EQ(image.height, 960u);
  for (std::size_t i = 0; i < shot.pixels.size(); ++i) {
    const std::uint32_t c = static_cast<std::uint32_t>(rgb[3 * i]) << 16 |
                            static_cast<std::uint32_t>(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
    ASSERT_EQ(c, shot.pixels[i]) << "pixel " << i;
  }
  EXPECT_FALSE(write_png(std::string(dir) + "/missing/x.png", shot, false, error));
  EXPECT_NE(error.find("missing/x.png"), std::string::npos);
  unlink(path.c_str());
  rmdir(dir);
}

}  // namespace
}  // namespace display
