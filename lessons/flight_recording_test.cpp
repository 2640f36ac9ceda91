// The flight lesson's recording, made by the lesson's own run (lesson_flight): a whole GIF whose
// flights play at their pace, each frame held its 4 hundredths of the program's clock, and each a
// new picture over nearly the whole screen.
// Usage: flight_recording_test FLIGHT.gif [gtest options]

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::string recording_path;

struct frame {
  int delay;     // hundredths of a second
  long changed;  // the pixels of its rectangle: what it draws over the frame before
};

// The frames of a whole GIF; none for one that giflib cannot read or that ends before its trailer.
std::vector<frame> read_frames(const std::string& path) {
  std::vector<frame> frames;
  std::ifstream in(path, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (bytes.empty() || bytes.back() != ';') return frames;
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (gif == nullptr) return frames;
  if (DGifSlurp(gif) == GIF_OK)
    for (int i = 0; i < gif->ImageCount; ++i) {
      GraphicsControlBlock control{};
      DGifSavedExtensionToGCB(gif, i, &control);
      const GifImageDesc& at = gif->SavedImages[i].ImageDesc;
      frames.push_back({control.DelayTime, static_cast<long>(at.Width) * at.Height});
    }
  DGifCloseFile(gif, &error);
  return frames;
}

TEST(lesson_flight_recording, plays_each_flight_at_25_new_pictures_a_second) {
  const std::vector<frame> frames = read_frames(recording_path);
  ASSERT_FALSE(frames.empty()) << recording_path << " is no whole GIF";
  // A flight is a run of frames a 25th of a second each, every one a new picture (its width on the
  // status line changes with each): ten seconds of them, for each of the lesson's three. Its
  // first and last frames meet the recorder's look at the screen between two of its beats, so
  // they show a hundredth or two longer.
  std::vector<int> runs;
  int run = 0;
  for (const frame& f : frames) {
    if (f.delay == 4 && f.changed > 0) {
      ++run;
      continue;
    }
    if (run > 0) runs.push_back(run);
    run = 0;
  }
  if (run > 0) runs.push_back(run);
  std::vector<int> flights;
  for (const int r : runs)
    if (r >= 200) flights.push_back(r);
  std::string seen;
  for (const int r : runs) seen += std::to_string(r) + " ";
  ASSERT_EQ(flights.size(), 3u) << "runs of new frames at 4 hundredths: " << seen;
  for (const int f : flights)
    EXPECT_NEAR(f * 4, 1000, 12) << "a flight of 10 s, " << f << " frames";
  for (const frame& f : frames) EXPECT_GT(f.delay, 0) << "every frame shows for a while";
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FLIGHT.gif [gtest options]\n", argv[0]);
    return 2;
  }
  recording_path = argv[1];
  return RUN_ALL_TESTS();
}
