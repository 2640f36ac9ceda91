// Recordings and screenshots on a full disk and over a link: the recording of that name from
// before stays whole until the new one is, a write that fails ends the recording at once with the
// frames before it kept as a GIF, and the reason is the system's own.

#include "display/pictures/recorder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "display/pictures/screenshot.h"
#include "tests/file_size_limit.h"
#include "tests/whole_gif.h"

namespace display {
namespace {

std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

class files : public testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/chaoslab_recorder_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    vm_ = std::make_unique<platform::video_memory>();
    platform::reset_video_memory(*vm_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // A screen that changes everywhere, frame after frame.
  void draw(int n) {
    for (auto& row : vm_->pixels)
      for (std::size_t x = 0; x < sizeof row; ++x)
        row[x] = static_cast<std::uint8_t>((x * 7 + n * 3 + x / 13) % 16);
    vm_->change_counter.fetch_add(1);
  }
  bool only_finished_files() const {
    return std::ranges::none_of(std::filesystem::directory_iterator(dir_), [](const auto& entry) {
      return entry.path().filename().string().find(".new-") != std::string::npos;
    });
  }

  std::string dir_;
  std::unique_ptr<platform::video_memory> vm_;
};

TEST_F(files, a_full_disk_ends_the_recording_at_once_with_the_frames_before_kept) {
  const std::string path = dir_ + "/run.gif";
  std::string error;
  recorder r;
  {
    const testing_support::file_size_limit limit(200000);
    ASSERT_TRUE(r.start(path, 0, false, *vm_, 0, error)) << error;
    std::int64_t t = 0;
    for (int n = 1; n < 200 && r.recording(); ++n) {
      draw(n);
      r.look(*vm_, t += recorder::frame_interval_us);
    }
  }
  EXPECT_FALSE(r.recording()) << "stopped at once";
  const std::string failure = r.take_failure();
  EXPECT_EQ(failure.rfind("cannot write " + path + ".new-", 0), 0u) << failure;
  EXPECT_NE(failure.find(": File too large; the "), std::string::npos) << failure;
  EXPECT_NE(failure.find(" frames before are kept in " + path), std::string::npos) << failure;
  EXPECT_EQ(failure_reason(failure).rfind("File too large; the ", 0), 0u);
  const int kept = testing_support::whole_gif_frames(path);
  EXPECT_GT(kept, 1);
  EXPECT_NE(failure.find("the " + std::to_string(kept) + " frames"), std::string::npos) << failure;
  EXPECT_TRUE(only_finished_files());
  EXPECT_TRUE(r.stop(0, error)) << "nothing left to stop";
}

TEST_F(files, the_recording_before_stays_whole_until_the_new_one_is_and_no_link_is_followed) {
  const std::string path = dir_ + "/run.gif", outside = dir_ + "/outside.gif";
  std::string error;
  recorder first;
  ASSERT_TRUE(first.start(path, 0, false, *vm_, 0, error)) << error;
  draw(1);
  first.look(*vm_, 100000);
  ASSERT_TRUE(first.stop(200000, error)) << error;
  const std::string before = contents(path);
  ASSERT_EQ(testing_support::whole_gif_frames(path), 2);

  recorder second;
  ASSERT_TRUE(second.start(path, 0, false, *vm_, 0, error)) << error;
  draw(2);
  second.look(*vm_, 100000);
  EXPECT_EQ(contents(path), before) << "the old one, whole, while the new one grows";
  ASSERT_TRUE(second.stop(200000, error)) << error;
  EXPECT_NE(contents(path), before);
  EXPECT_EQ(testing_support::whole_gif_frames(path), 2);

  // A link at the name is replaced, never written through.
  std::ofstream(outside) << "mine";
  std::filesystem::remove(path);
  std::filesystem::create_symlink(outside, path);
  recorder third;
  ASSERT_TRUE(third.start(path, 0, false, *vm_, 0, error)) << error;
  ASSERT_TRUE(third.stop(100000, error)) << error;
  EXPECT_EQ(contents(outside), "mine");
  EXPECT_FALSE(std::filesystem::is_symlink(path));
  EXPECT_EQ(testing_support::whole_gif_frames(path), 1);
  EXPECT_TRUE(only_finished_files());
}

TEST_F(files, a_screenshot_on_a_full_disk_gives_the_reason) {
  std::string said;
  {
    const testing_support::file_size_limit limit(1000);
    said = save_screenshot(*vm_, dir_, "menu");
  }
  EXPECT_EQ(said, "screenshot failed: File too large");
  EXPECT_TRUE(std::filesystem::is_empty(dir_));
}

}  // namespace
}  // namespace display
