// The mouse in the key ring, and the files kept for the user through the host.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/keys.h"
#include "platform/machine.h"
#include "platform/program_main.h"
#include "tests/session.h"

namespace platform {
namespace {

using kind = mouse_event::kind;

// The first part drives the event queue directly; the second runs a small echo program in a
// session, so delivery and order can be read off the screen.
TEST(mouse, only_a_program_that_reads_the_mouse_gets_events_in_order_with_the_keys) {
  auto vm = std::make_unique<video_memory>();
  reset_video_memory(*vm);
  // The result is true although nothing is stored, so it must not be read as "the event is in the
  // queue".
  EXPECT_TRUE(push_mouse(*vm, {kind::click, 1, 2, 1, 0}));
  EXPECT_EQ(keys_waiting(*vm), 0u) << "nobody reads the mouse: nothing goes in";

  testing_support::session s([](machine& m) {
    // This call takes the "a" typed below, which is why no "a" appears in the expected screen
    // text.
    m.read_key();  // before it asks for the mouse, a click is nothing
    m.use_mouse();
    for (;;) {
      const machine::input in = m.poll_input();
      // The mouse is looked at before the key, and an input with neither goes round the loop
      // again.
      if (in.mouse) {
        const mouse_event& e = *in.mouse;
        m.print_text(std::to_string(static_cast<int>(e.what)) + ":" + std::to_string(e.x) + "," +
                         std::to_string(e.y) + "," + std::to_string(e.button) + "," +
                         std::to_string(e.wheel) + " ",
                     stay);
      } else if (in.key == "q") {
        return 0;
      } else if (!in.key.empty()) {
        m.print_text(in.key + " ", stay);
      }
    }
  });
  s.idle();
  s.mouse({kind::click, 1, 2, 1, 0});
  EXPECT_EQ(s.keys_left(), 0u);
  s.type("a");
  // The program has to get past read_key and reach use_mouse before the next event, or the double
  // click would be dropped like the first one.
  s.idle();
  s.mouse({kind::double_click, 700, -5, 3, 0});  // clipped to the screen
  s.type("b");
  s.mouse({kind::wheel, 320, 175, 0, -300});
  s.type("q");
  s.idle();
  EXPECT_TRUE(s.ended());
  EXPECT_EQ(s.exit_code(), 0);
  // Clipping turns 700,-5 into 639,0 and the wheel's -300 into -127. The "b" between the two
  // events shows that keys and mouse share one order.
  EXPECT_EQ(s.text_at(1, 1, 31), "2:639,0,3,0 b 3:320,175,0,-127 ");
}

TEST(mouse, the_key_calls_pass_over_mouse_events) {
  testing_support::session s([](machine& m) {
    m.use_mouse();
    m.print_text(std::to_string(m.read_key()), stay);
    return 0;
  });
  s.idle();
  s.mouse({kind::click, 5, 5, 1, 0});
  // The program gets its chance to take the click here; without this the check that it is still
  // running would prove nothing.
  s.idle();
  EXPECT_FALSE(s.ended()) << "a click is no key";
  s.type("x");
  s.idle();
  EXPECT_TRUE(s.ended());
  // 120 is the character code of "x", so read_key returned the key and nothing from the click.
  EXPECT_EQ(s.text_at(1, 1, 3), "120");
}

// A scratch data directory for the real host's kept files.
class kept_files : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so the pattern has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/chaoslab-kept-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    // Only the scratch directory exists at this point; "data" and what lies below it are left for
    // write_kept_file to make.
    setenv("XDG_DATA_HOME", (dir_ + "/data").c_str(), 1);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string dir_;
};

TEST_F(kept_files, written_whole_under_the_data_home_and_read_back) {
  real_host host;
  EXPECT_EQ(host.read_kept_file("places.txt"), std::nullopt) << "none yet";
  std::string why;
  ASSERT_TRUE(host.write_kept_file("places.txt", "-0.75 0 3.5 auto\n", why)) << why;
  // The second write must replace the first text, not add to it; the read below expects the new
  // line alone.
  ASSERT_TRUE(host.write_kept_file("places.txt", "0 1 0.05 auto\n", why)) << why;
  EXPECT_EQ(host.read_kept_file("places.txt"), "0 1 0.05 auto\n");
  // Reading past the host pins the real path on disk, which a matching pair of host calls could
  // not show.
  std::ifstream in(dir_ + "/data/chaoslab/places.txt");
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "0 1 0.05 auto");
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/data/chaoslab/places.txt.new"));
}

TEST_F(kept_files, home_when_the_data_home_is_unset_or_relative_and_a_reason_when_unwritable) {
  setenv("XDG_DATA_HOME", "relative/data", 1);
  setenv("HOME", dir_.c_str(), 1);
  EXPECT_EQ(kept_files_directory(), dir_ + "/.local/share/chaoslab");
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(kept_files_directory(), dir_ + "/.local/share/chaoslab");
  // A file where the directory should be: the reason, and nothing written.
  std::ofstream(dir_ + "/blocked") << "x";
  // "blocked" is a regular file, so no directory can be made below it, whoever runs the test.
  setenv("XDG_DATA_HOME", (dir_ + "/blocked").c_str(), 1);
  real_host host;
  std::string why;
  EXPECT_FALSE(host.write_kept_file("places.txt", "x", why));
  // rfind with position 0 asks whether the text starts with this prefix; the rest of the reason is
  // left open.
  EXPECT_EQ(why.rfind("cannot make " + dir_ + "/blocked/chaoslab", 0), 0u) << why;
}

TEST(kept_file_names, plain_names_only) {
  for (const char* good : {"places.txt", "a-b_c.1"}) EXPECT_TRUE(kept_file_name(good)) << good;
  for (const char* bad : {"", ".hidden", "../places.txt", "a/b", "a b", "places.txt\n"})
    EXPECT_FALSE(kept_file_name(bad)) << bad;
  // The letter "a" is allowed, so only the length of 65 can be the ground for refusal.
  EXPECT_FALSE(kept_file_name(std::string(65, 'a')));
}

}  // namespace
}  // namespace platform
