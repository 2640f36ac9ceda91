#include "display/pictures/screenshot.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "platform/video_memory.h"

// A screenshot goes to a new file, or the title bar says why it could not.
TEST(screenshot, saved_where_the_folder_is_or_the_reason_it_failed) {
  auto vm = std::make_unique<platform::video_memory>();
  platform::reset_video_memory(*vm);
  char dir[] = "/tmp/chaoslab_screenshot_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string first = display::save_screenshot(*vm, dir, "menu");
  const std::string second = display::save_screenshot(*vm, dir, "menu");
  EXPECT_EQ(first.rfind(std::string("screenshot saved to ") + dir + "/menu-", 0), 0u) << first;
  EXPECT_NE(first, second) << "a second one in the same second gets a name of its own";

  EXPECT_EQ(display::save_screenshot(*vm, std::string(dir) + "/missing", "menu"),
            "screenshot failed: No such file or directory");
  std::filesystem::remove_all(dir);
}
