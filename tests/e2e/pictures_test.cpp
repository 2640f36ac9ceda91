// The pictures of the headless runner's png command, through the real runner and keyprobe's
// graphics screen (sixteen bars, one per colour, a white outline and a yellow diagonal): the raw
// screen, and the 4:3 pictures of a chosen width as the window shows them, read back from the
// files.

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <string>

#include "display/headless.h"
#include "display/picture.h"
#include "platform/video_memory.h"

namespace {

display::picture read_png(const std::string& path) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  display::picture p;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return p;
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) == 0) return p;
  p.width = static_cast<int>(image.width);
  p.height = static_cast<int>(image.height);
  for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
    p.pixels.push_back(static_cast<std::uint32_t>(rgb[i]) << 16 |
                       static_cast<std::uint32_t>(rgb[i + 1]) << 8 | rgb[i + 2]);
  return p;
}

std::uint32_t colour(int index) {
  const platform::rgb c = platform::rgb_of(platform::standard_palette[index]);
  return static_cast<std::uint32_t>(c.r) << 16 | static_cast<std::uint32_t>(c.g) << 8 | c.b;
}

std::uint32_t at(const display::picture& p, int x, int y) {
  return p.pixels[static_cast<std::size_t>(y) * p.width + x];
}

TEST(e2e_pictures, png_writes_the_raw_screen_or_a_sharp_4_3_picture_of_the_width_asked) {
  char dir[] = "/tmp/chaoslab_pictures_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string d = dir;
  {
    std::ofstream script(d + "/pictures.script");
    script << "type g\nidle\npng " << d << "/raw.png\npng " << d << "/wide.png 1280\npng " << d
           << "/odd.png 1000\npng " << d << "/big.png 2560\ntype q\nidle\n";
  }
  display::headless_options options;
  options.script = d + "/pictures.script";
  options.program = KEYPROBE;
  ASSERT_EQ(display::run_headless(options), 0);

  const display::picture raw = read_png(d + "/raw.png");
  ASSERT_EQ(raw.width, 640);
  ASSERT_EQ(raw.height, 350);
  for (int c = 0; c < 16; ++c) EXPECT_EQ(at(raw, c * 40 + 20, 200), colour(c)) << "bar " << c;

  struct example {
    const char* file;
    int width, height;
  };
  for (const example& e : {example{"wide.png", 1280, 960}, example{"odd.png", 1000, 750},
                           example{"big.png", 2560, 1920}}) {
    const display::picture shot = read_png(d + "/" + e.file);
    ASSERT_EQ(shot.width, e.width) << e.file;
    ASSERT_EQ(shot.height, e.height) << e.file;
    // The window's picture of the same screen, pixel for pixel.
    EXPECT_TRUE(shot.pixels == display::aspect_correct(raw, e.width).pixels) << e.file;
    // Sharp: every pixel one of the screen's colours, none blended.
    std::set<std::uint32_t> seen(shot.pixels.begin(), shot.pixels.end());
    for (std::uint32_t c : seen) {
      bool standard = false;
      for (int i = 0; i < 16; ++i) standard = standard || c == colour(i);
      EXPECT_TRUE(standard) << e.file << " has the colour " << std::hex << c;
    }
    // Each bar in the middle of its sixteenth of the width, at the picture's middle row (bars
    // are rows 100 to 249 of 350); the corners are the white outline.
    for (int c = 0; c < 16; ++c)
      EXPECT_EQ(at(shot, (2 * c + 1) * e.width / 32, e.height * 175 / 350 + 1), colour(c))
          << e.file << " bar " << c;
    EXPECT_EQ(at(shot, 0, e.height - 1), colour(15)) << e.file;
    EXPECT_EQ(at(shot, e.width - 1, 0), colour(15)) << e.file;
  }
  for (const char* f : {"raw.png", "wide.png", "odd.png", "big.png", "pictures.script"})
    std::remove((d + "/" + f).c_str());
  rmdir(dir);
}

}  // namespace
