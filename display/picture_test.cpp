#include "display/picture.h"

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

TEST(display_picture, scaling_is_nearest_and_partial_draws_cover_only_their_box) {
  std::vector<std::uint32_t> screen(640 * 350);
  for (int y = 0; y < 350; ++y)
    for (int x = 0; x < 640; ++x) screen[y * 640 + x] = static_cast<std::uint32_t>(y * 1000 + x);
  // Twice across, 960 / 350 down, placed at (10, 5) in a 1300 x 970 area.
  const scaler s({10, 5, 1280, 960});
  std::vector<std::uint32_t> out(1300 * 970, 7);
  const placement all = s.draw(screen.data(), out.data(), 1300, 0, 0, 639, 349);
  EXPECT_EQ(all.x, 10);
  EXPECT_EQ(all.y, 5);
  EXPECT_EQ(all.width, 1280);
  EXPECT_EQ(all.height, 960);
  EXPECT_EQ(out[5 * 1300 + 9], 7u);   // outside stays
  EXPECT_EQ(out[5 * 1300 + 10], 0u);  // screen (0, 0)
  EXPECT_EQ(out[5 * 1300 + 11], 0u);  // each column twice
  EXPECT_EQ(out[5 * 1300 + 12], 1u);
  EXPECT_EQ(out[(5 + 959) * 1300 + 10 + 1279], 349u * 1000 + 639);
  for (int y = 0; y < 960; ++y)  // every output row shows the screen row under its centre
    ASSERT_EQ(out[(5 + y) * 1300 + 10] / 1000,
              static_cast<std::uint32_t>((2 * y + 1) * 350 / 1920));

  // Redrawing one screen pixel touches only the output pixels that show it.
  std::vector<std::uint32_t> again(1300 * 970, 7);
  const placement one = s.draw(screen.data(), again.data(), 1300, 100, 200, 100, 200);
  EXPECT_EQ(one.x, 10 + 200);
  EXPECT_EQ(one.width, 2);
  EXPECT_GE(one.height, 2);
  EXPECT_LE(one.height, 3);
  int touched = 0;
  for (std::uint32_t v : again) touched += v != 7;
  EXPECT_EQ(touched, one.width * one.height);
}

TEST(display_picture, changed_box_bounds_every_difference) {
  std::vector<std::uint32_t> a(640 * 350, 0), b(640 * 350, 0);
  int x0, y0, x1, y1;
  EXPECT_FALSE(changed_box(a.data(), b.data(), x0, y0, x1, y1));
  b[10 * 640 + 600] = 1;
  b[300 * 640 + 3] = 1;
  ASSERT_TRUE(changed_box(a.data(), b.data(), x0, y0, x1, y1));
  EXPECT_EQ(x0, 3);
  EXPECT_EQ(y0, 10);
  EXPECT_EQ(x1, 600);
  EXPECT_EQ(y1, 300);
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
