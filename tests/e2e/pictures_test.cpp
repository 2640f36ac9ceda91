// The pictures of the headless runner's png and record commands, through the real runner and
// keyprobe's graphics screen (sixteen bars, one per colour, a white outline and a yellow
// diagonal): the raw screen, the 4:3 pictures of a chosen width as the window shows them, and
// the animated GIF of a recording, read back from the files.

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "display/pictures/picture.h"
#include "display/script/headless_runner.h"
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

// A fresh folder to run a script in (scripts write only below the current folder), left again
// and removed at the end.
class in_fresh_folder : public testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/chaoslab_pictures_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    d = dir;
    ASSERT_NE(getcwd(back_, sizeof back_), nullptr);
    ASSERT_EQ(chdir(dir), 0);
  }
  void TearDown() override {
    EXPECT_EQ(chdir(back_), 0);
    for (const std::string& f : written) std::remove((d + "/" + f).c_str());
    rmdir(d.c_str());
  }
  // Plays the script with keyprobe; the files it names are removed at the end.
  int play(const std::string& text, std::vector<std::string> files,
           const std::string& program = KEYPROBE, std::vector<std::string> arguments = {}) {
    {
      std::ofstream script(d + "/test.script");
      script << text;
    }
    written = std::move(files);
    written.push_back("test.script");
    display::headless_options options;
    options.script = d + "/test.script";
    options.program = program;
    options.arguments = std::move(arguments);
    return display::run_headless(options);
  }

  std::string d;
  std::vector<std::string> written;
  char back_[4096] = {};
};

using e2e_pictures = in_fresh_folder;

TEST_F(e2e_pictures, png_writes_the_raw_screen_or_a_sharp_4_3_picture_of_the_width_asked) {
  ASSERT_EQ(play("type g\nidle\npng raw.png\npng wide.png 1280\npng odd.png 1000\n"
                 "png big.png 2560\ntype q\nidle\n",
                 {"raw.png", "wide.png", "odd.png", "big.png"}),
            0);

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
}

// A GIF read back: its frames laid one over the other as a viewer shows them.
struct recording {
  int width = 0, height = 0, colours = 0;
  struct frame {
    int x, y, width, height, delay;
    display::picture shown;  // the whole picture once this frame is drawn
  };
  std::vector<frame> frames;
};

recording read_gif(const std::string& path) {
  recording r;
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (gif == nullptr) return r;
  if (DGifSlurp(gif) == GIF_OK && gif->SColorMap != nullptr) {
    r.width = gif->SWidth;
    r.height = gif->SHeight;
    r.colours = gif->SColorMap->ColorCount;
    display::picture canvas{
        r.width, r.height,
        std::vector<std::uint32_t>(static_cast<std::size_t>(r.width) * r.height)};
    for (int i = 0; i < gif->ImageCount; ++i) {
      const SavedImage& image = gif->SavedImages[i];
      const GifImageDesc& at = image.ImageDesc;
      const ColorMapObject* map = at.ColorMap != nullptr ? at.ColorMap : gif->SColorMap;
      r.colours = std::max(r.colours, map->ColorCount);
      GraphicsControlBlock control{};
      DGifSavedExtensionToGCB(gif, i, &control);
      for (int y = 0; y < at.Height; ++y)
        for (int x = 0; x < at.Width; ++x) {
          const int index = image.RasterBits[y * at.Width + x];
          if (index == control.TransparentColor) continue;  // the frame before shows through
          const GifColorType c = map->Colors[index];
          canvas.pixels[static_cast<std::size_t>(at.Top + y) * r.width + at.Left + x] =
              static_cast<std::uint32_t>(c.Red) << 16 | static_cast<std::uint32_t>(c.Green) << 8 |
              c.Blue;
        }
      r.frames.push_back({at.Left, at.Top, at.Width, at.Height, control.DelayTime, canvas});
    }
  }
  DGifCloseFile(gif, &error);
  return r;
}

TEST_F(e2e_pictures, a_recording_has_a_frame_for_each_change_with_its_delay_from_the_clock) {
  // The menu, 1 s later the graphics screen, 0.5 s later the menu again, then one key's line.
  ASSERT_EQ(play("idle\nrecord run.gif\nwait 1000\ntype g\nidle\nwait 500\ntype x\nidle\n"
                 "wait 300\ntype z\nidle\npng last.png\nwait 200\nstop\nrecord wide.gif 800\n"
                 "wait 2000\n",
                 {"run.gif", "last.png", "wide.gif"}),
            0);
  const recording r = read_gif("run.gif");
  ASSERT_EQ(r.width, 640);
  ASSERT_EQ(r.height, 350);
  EXPECT_LE(r.colours, 16);
  ASSERT_EQ(r.frames.size(), 4u);
  // Delays in hundredths of the program's second: until the next change, the last until stop.
  EXPECT_EQ(r.frames[0].delay, 100);
  EXPECT_EQ(r.frames[1].delay, 50);
  EXPECT_EQ(r.frames[2].delay, 30);
  EXPECT_EQ(r.frames[3].delay, 20);
  // The first frame is the whole screen; the last only the line the key changed (row 17).
  EXPECT_EQ(r.frames[0].width * r.frames[0].height, 640 * 350);
  EXPECT_GE(r.frames[3].y, 16 * 14);
  EXPECT_LE(r.frames[3].y + r.frames[3].height, 17 * 14);
  EXPECT_LT(r.frames[3].width, 640);
  // Frame upon frame, the screen as it was.
  EXPECT_TRUE(r.frames.back().shown.pixels == read_png("last.png").pixels);

  // Nothing changes: one frame, at the 4:3 size asked for, shown until the end of the script.
  const recording wide = read_gif("wide.gif");
  EXPECT_EQ(wide.width, 800);
  EXPECT_EQ(wide.height, 600);
  ASSERT_EQ(wide.frames.size(), 1u);
  EXPECT_EQ(wide.frames[0].delay, 200);
  EXPECT_TRUE(wide.frames[0].shown.pixels ==
              display::aspect_correct(read_png("last.png"), 800).pixels);
}

TEST_F(e2e_pictures, a_recording_holds_each_frame_of_a_flight_for_its_25th_of_a_second) {
  // The map's flight of one second from the whole set into the box: 26 frames, 0 to 25.
  ASSERT_EQ(
      play("idle\ntype [[[\nidle\nrecord flight.gif\ntype z\nidle\nwait 200\npng last.png\nstop\n",
           {"flight.gif", "last.png"}, "mm", {"-0.75", "0", "3.5", "256"}),
      0);
  const recording r = read_gif("flight.gif");
  ASSERT_EQ(r.frames.size(), 27u);
  // The map before the flight, then each frame 4 hundredths; the last one shows until the stop.
  for (std::size_t i = 1; i + 1 < r.frames.size(); ++i) {
    EXPECT_EQ(r.frames[i].delay, 4) << "frame " << i;
    if (i > 0) {
      EXPECT_FALSE(r.frames[i].shown.pixels == r.frames[i - 1].shown.pixels) << "frame " << i;
    }
  }
  EXPECT_TRUE(r.frames.back().shown.pixels == read_png("last.png").pixels);
}

TEST_F(e2e_pictures, a_recording_that_cannot_be_written_stops_the_run_with_its_line) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(play("idle\nrecord no/such/folder.gif\n", {}), 2);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("line 2: cannot write no/such/folder.gif"),
            std::string::npos);
}

}  // namespace
