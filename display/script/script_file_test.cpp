#include "display/script/script_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <tuple>

namespace display {
namespace {

// A scratch folder of the test's own, with a script, a FIFO and a plain file in it.
class script_file : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = testing::TempDir() + "script_file_XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern + "/";
    std::ofstream(dir_ + "sheet.script") << "idle\npng fig.png 1280\ntext sub/notes.txt\n";
    std::ofstream(dir_ + "plain.txt") << "not a folder\n";
    ASSERT_EQ(mkfifo((dir_ + "fifo.script").c_str(), 0600), 0);
  }
  void TearDown() override {
    for (const char* name : {"sheet.script", "plain.txt", "fifo.script"})
      std::remove((dir_ + name).c_str());
    rmdir(dir_.c_str());
  }
  std::string dir_;
};

TEST_F(script_file, reads_a_plain_file_and_places_its_files_in_the_output_folder) {
  for (const auto& [output, png, text] :
       {std::tuple<std::string, std::string, std::string>{"", "fig.png", "sub/notes.txt"},
        {"shots/", "shots/fig.png", "shots/sub/notes.txt"}}) {
    std::vector<script_command> c;
    std::string error;
    ASSERT_TRUE(read_script(dir_ + "sheet.script", output, c, error)) << error;
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[0].file, "");
    EXPECT_EQ(c[1].file, png);
    EXPECT_EQ(c[1].width, 1280);
    EXPECT_EQ(c[2].file, text);
  }
}

// Only a plain file is a script: a folder, a FIFO (which would wait for a writer for ever) or a
// device is refused at once, with what it is.
TEST_F(script_file, refuses_what_is_not_a_plain_file_without_waiting_on_it) {
  struct example {
    std::string path, why;
  };
  const example examples[] = {
      {dir_, ": it is a folder, not a file"},
      {dir_ + "fifo.script", ": it is a FIFO, not a file"},
      {"/dev/null", "cannot read the lesson /dev/null: it is a device, not a file"},
      {dir_ + "none.script", ": No such file or directory"},
  };
  for (const example& e : examples) {
    std::vector<script_command> c;
    std::string error;
    EXPECT_FALSE(read_script(e.path, "", c, error, "lesson")) << e.path;
    EXPECT_EQ(error.rfind("cannot read the lesson ", 0), 0u) << error;
    EXPECT_NE(error.find(e.why), std::string::npos) << error;
  }
}

TEST_F(script_file, an_output_folder_must_be_a_folder_to_write_in) {
  struct example {
    std::string folder;
    const char* why;  // empty for a folder that will do
  };
  const example examples[] = {
      {dir_, ""},
      {".", ""},
      {"", "--output needs a folder"},
      {dir_ + "none", ": No such file or directory"},
      {dir_ + "plain.txt", " is not a folder"},
      {dir_ + "\x1b[2J", " holds a control character"},
  };
  for (const example& e : examples) {
    std::string error;
    EXPECT_EQ(check_output_folder(e.folder, error), *e.why == '\0') << shown(e.folder);
    EXPECT_NE(error.find(e.why), std::string::npos) << error;
    EXPECT_EQ(error.find('\x1b'), std::string::npos) << shown(error);
  }
}

TEST_F(script_file, a_lesson_is_a_file_or_path_as_named) {
  std::string path, error;
  EXPECT_TRUE(find_lesson(dir_ + "sheet.script", path, error));
  EXPECT_EQ(path, dir_ + "sheet.script");
  // A path is the file it names, found or not: reading it says what is wrong.
  EXPECT_TRUE(find_lesson(dir_ + "none.script", path, error));
  EXPECT_FALSE(find_lesson("no-such-lesson\x1b[2J", path, error));
  EXPECT_EQ(error.rfind("no lesson \"no-such-lesson\\e[2J\": no such file", 0), 0u) << error;
}

}  // namespace
}  // namespace display
