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

TEST(picture, placement_keeps_4_3_centred_and_prefers_whole_multiples) {
  struct example {
    int area_w, area_h;
    placement expected;
  };
  const example examples[] = {
      {640, 480, {0, 0, 640, 480}},
      {1280, 960, {0, 0, 1280, 960}},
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

struct screen_fixture : ::testing::Test {
  std::unique_ptr<platform::video_memory> vm = std::make_unique<platform::video_memory>();
  void SetUp() override { platform::reset_video_memory(*vm); }
  std::uint32_t at(const picture& p, int x, int y) {
    return p.pixels[static_cast<std::size_t>(y) * p.width + x];
  }
};

TEST_F(screen_fixture, pixels_show_through_the_palette) {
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

TEST_F(screen_fixture, the_cursor_underlines_its_cell_in_text_mode_only) {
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

TEST_F(screen_fixture, screenshots_are_4_3_and_png_files_read_back_exactly) {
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
