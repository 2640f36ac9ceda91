// The files kept for the user through the real host, and the writer beneath them: every fault
// leaves the old file whole or the new one whole, and says which file failed and why.

#include "platform/host/user_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "platform/host/program_main.h"
#include "tests/file_size_limit.h"

namespace platform {
namespace {

std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

void put(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A scratch data directory for the real host's kept files.
class kept_files : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/chaoslab-kept-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    kept_ = dir_ + "/data/chaoslab";
    setenv("XDG_DATA_HOME", (dir_ + "/data").c_str(), 1);
    std::filesystem::create_directories(kept_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // The names in the kept folder that are not the files themselves: left-over new files.
  std::set<std::string> strays() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(kept_))
      if (entry.path().filename().string().find(".new") != std::string::npos)
        names.insert(entry.path().filename().string());
    return names;
  }
  std::string places() const { return kept_ + "/places.txt"; }

  std::string dir_, kept_;
};

TEST_F(kept_files, written_whole_under_the_data_home_and_read_back) {
  std::filesystem::remove_all(kept_);
  real_host host;
  std::string why = "x";
  EXPECT_EQ(host.read_kept_file("places.txt", why), std::nullopt) << "none yet";
  EXPECT_EQ(why, "");
  ASSERT_TRUE(host.write_kept_file("places.txt", "-0.75 0 3.5 auto\n", why)) << why;
  ASSERT_TRUE(host.write_kept_file("places.txt", "0 1 0.05 auto\n", why)) << why;
  EXPECT_EQ(host.read_kept_file("places.txt", why), "0 1 0.05 auto\n");
  std::string text;
  ASSERT_TRUE(host.append_kept_line("places.txt", "1 2 0.5 auto Two", text, why)) << why;
  EXPECT_EQ(text, "0 1 0.05 auto\n1 2 0.5 auto Two\n");
  EXPECT_EQ(contents(places()), text);
  EXPECT_EQ(strays(), std::set<std::string>{});
}

TEST_F(kept_files, where_they_live_and_why_nowhere) {
  setenv("HOME", dir_.c_str(), 1);
  setenv("XDG_DATA_HOME", "relative/data", 1);
  EXPECT_EQ(kept_files_directory(), dir_ + "/.local/share/chaoslab");
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(kept_files_directory(), dir_ + "/.local/share/chaoslab");

  real_host host;
  std::string text, why;
  struct nowhere {
    const char *data, *home, *why;
  };
  for (const nowhere& n :
       {nowhere{"relative/data", nullptr, "XDG_DATA_HOME is relative and HOME is not set"},
        nowhere{"relative/data", "home", "XDG_DATA_HOME is relative and HOME is relative"},
        nowhere{nullptr, nullptr, "HOME is not set and XDG_DATA_HOME is not set"}}) {
    n.data != nullptr ? setenv("XDG_DATA_HOME", n.data, 1) : unsetenv("XDG_DATA_HOME");
    n.home != nullptr ? setenv("HOME", n.home, 1) : unsetenv("HOME");
    EXPECT_FALSE(host.append_kept_line("places.txt", "0 0 1 auto", text, why));
    EXPECT_EQ(why, n.why);
  }

  // A file where the folder should be: the folder's own name, the cause first, nothing written.
  put(dir_ + "/blocked", "x");
  setenv("XDG_DATA_HOME", (dir_ + "/blocked").c_str(), 1);
  EXPECT_FALSE(host.append_kept_line("places.txt", "0 0 1 auto", text, why));
  EXPECT_EQ(why, "Not a directory making the folder chaoslab");
}

// Each fault of the places file: K adds its line to every line there, or refuses with the file
// and the cause, leaving the file as it was.
TEST_F(kept_files, a_line_is_added_to_the_whole_file_or_refused_with_the_file_left_whole) {
  std::string big;
  for (int i = 0; i < 50000; ++i)
    big += "-0.7453 0.1127 0.003 auto Place number " + std::to_string(i) + "\n";
  ASSERT_GT(big.size(), 2u << 20);
  const std::string outside = dir_ + "/outside.txt";
  struct fault {
    const char* name;
    std::function<void()> make;
    const char* why;     // empty: kept
    std::string before;  // the file's text before (and after a refusal)
  };
  const std::string line = "0 1 0.05 auto";
  const std::vector<fault> faults = {
      {"none yet", [] {}, "", ""},
      {"no last line end", [&] { put(places(), "1 1 1 auto"); }, "", "1 1 1 auto"},
      {"past a mebibyte", [&] { put(places(), big); }, "", big},
      {"a link at the old new file",
       [&] {
         put(outside, "mine\n");
         symlink(outside.c_str(), (places() + ".new").c_str());
         put(places(), "1 1 1 auto\n");
       },
       "", "1 1 1 auto\n"},
      {"a link at its name",
       [&] {
         put(outside, "mine\n");
         symlink(outside.c_str(), places().c_str());
       },
       "places.txt is a symbolic link, not a plain file", "mine\n"},
      {"a FIFO", [&] { mkfifo(places().c_str(), 0600); }, "places.txt is not a plain file", ""},
      {"a folder", [&] { std::filesystem::create_directory(places()); },
       "places.txt is not a plain file", ""},
      {"unreadable",
       [&] {
         put(places(), "1 1 1 auto\n");
         chmod(places().c_str(), 0200);
       },
       geteuid() == 0 ? "" : "Permission denied reading places.txt", "1 1 1 auto\n"},
  };
  for (const fault& f : faults) {
    SCOPED_TRACE(f.name);
    std::filesystem::remove_all(kept_);
    std::filesystem::create_directories(kept_);
    f.make();
    real_host host;
    std::string text, why;
    const bool kept = host.append_kept_line("places.txt", line, text, why);
    EXPECT_EQ(why, kept ? "" : f.why);
    if (*f.why == '\0') {
      ASSERT_TRUE(kept);
      const std::string after =
          f.before + (f.before.empty() || f.before.back() == '\n' ? "" : "\n") + line + "\n";
      EXPECT_EQ(text, after);
      EXPECT_EQ(contents(places()), after);
    } else {
      EXPECT_FALSE(kept);
      // P says the same of it, at once (before the test makes it readable again to look).
      EXPECT_EQ(host.read_kept_file("places.txt", why), std::nullopt);
      EXPECT_EQ(why, f.why);
      chmod(places().c_str(), 0600);
      if (std::filesystem::is_regular_file(places()) || std::filesystem::is_symlink(places())) {
        EXPECT_EQ(contents(places()), f.before);
      }
    }
    if (std::filesystem::exists(outside)) {
      EXPECT_EQ(contents(outside), "mine\n");
    }
    std::set<std::string> left = strays();
    left.erase("places.txt.new");
    EXPECT_EQ(left, std::set<std::string>{});
  }
}

TEST_F(kept_files, a_full_disk_keeps_the_old_file_and_names_the_new_one) {
  put(places(), "1 1 1 auto\n");
  real_host host;
  std::string text, why;
  {
    const testing_support::file_size_limit limit(8);
    EXPECT_FALSE(host.append_kept_line("places.txt", "0 1 0.05 auto", text, why));
  }
  EXPECT_EQ(why.rfind("File too large writing places.txt.new-", 0), 0u) << why;
  EXPECT_LE(why.size() + 10, 80u) << "room for \"Not kept: \" in the status line";
  EXPECT_EQ(contents(places()), "1 1 1 auto\n");
  EXPECT_EQ(strays(), std::set<std::string>{});
}

TEST_F(kept_files, two_programs_keeping_at_once_lose_no_place) {
  constexpr int keeps = 300;
  std::vector<pid_t> children;
  for (int writer = 0; writer < 2; ++writer) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      real_host host;
      std::string text, why;
      for (int i = 0; i < keeps; ++i)
        if (!host.append_kept_line("places.txt",
                                   std::to_string(writer) + " " + std::to_string(i) + " 0.5 auto",
                                   text, why))
          _exit(1);
      _exit(0);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::istringstream in(contents(places()));
  std::set<std::string> lines;
  int count = 0;
  for (std::string l; std::getline(in, l); ++count) lines.insert(l);
  EXPECT_EQ(count, 2 * keeps);
  for (int writer = 0; writer < 2; ++writer)
    for (int i = 0; i < keeps; ++i)
      EXPECT_EQ(lines.count(std::to_string(writer) + " " + std::to_string(i) + " 0.5 auto"), 1u);
}

// The writer beneath: a file never goes through a link, and an exclusive one never replaces.
TEST_F(kept_files, new_files_never_follow_a_link_and_exclusive_ones_never_replace) {
  const std::string outside = dir_ + "/outside.txt", shot = kept_ + "/shot.png";
  put(outside, "mine\n");
  symlink(outside.c_str(), shot.c_str());
  file_error e;
  ASSERT_TRUE(write_user_file(shot, "picture", true, e)) << e.message();
  EXPECT_FALSE(std::filesystem::is_symlink(shot)) << "the link is replaced, not followed";
  EXPECT_EQ(contents(shot), "picture");
  EXPECT_EQ(contents(outside), "mine\n");
  EXPECT_FALSE(write_user_file(shot, "another", false, e));
  EXPECT_EQ(e.number, EEXIST);
  EXPECT_EQ(contents(shot), "picture");
  EXPECT_EQ(strays(), std::set<std::string>{});
  chmod(shot.c_str(), 0600);
  ASSERT_TRUE(write_user_file(shot, "again", true, e));
  struct stat st {};
  ASSERT_EQ(stat(shot.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "a private file stays private";
}

}  // namespace
}  // namespace platform
