// A lesson played on a screen with no program: the test plays the program's part, reading the
// keys and saying when it waits, and the clock is the test's.
#include "display/script/lesson_player.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>

#include "platform/clock.h"
#include "platform/keys.h"

namespace display {
namespace {

using key = lesson_player::teacher_key;
constexpr std::int64_t ms = 1000;

class lesson : public testing::Test {
 protected:
  lesson() { platform::reset_video_memory(vm); }

  lesson_player& load(const std::string& text) {
    std::vector<script_command> commands;
    std::string error;
    EXPECT_TRUE(parse_script(text, commands, error)) << error;
    player.emplace(vm, std::move(commands));
    return *player;
  }
  // The program reads every key waiting and waits for the next.
  std::string program_reads() {
    std::string got;
    while (platform::keys_waiting(vm) > 0) got += static_cast<char>(platform::take_key_byte(vm));
    vm.waiting_for_input.store(1);
    return got;
  }

  platform::video_memory vm{};
  std::optional<lesson_player> player;
};

TEST_F(lesson, plays_on_the_clock_and_waits_for_the_teacher_at_a_pause) {
  lesson_player& p = load("type k\nidle\ncaption The triangle\npause\ntype z\nwait 500\ntype y\n");
  p.play(0);
  EXPECT_EQ(program_reads(), "k");
  p.play(10 * ms);
  EXPECT_EQ(p.title(), "The triangle (Space goes on)");
  p.play(5000 * ms);  // a pause waits as long as the teacher talks
  EXPECT_EQ(program_reads(), "");
  p.key(key::space, 5000 * ms);
  p.play(5000 * ms);
  EXPECT_EQ(program_reads(), "z");
  EXPECT_EQ(p.title(), "The triangle");
  p.play(5499 * ms);
  EXPECT_EQ(program_reads(), "");
  EXPECT_EQ(p.play(5500 * ms), lesson_player::never);
  EXPECT_EQ(program_reads(), "y");
  EXPECT_FALSE(p.playing());
  EXPECT_EQ(p.title(), "");
  EXPECT_EQ(p.take_message(), "the lesson is over: the keyboard is yours");
  EXPECT_EQ(p.take_message(), "");
}

TEST_F(lesson, space_stands_the_lesson_still_and_the_right_arrow_takes_one_step) {
  lesson_player& p = load("wait 1000\ntype a\nwait 1000\ntype b\nwait 1000\ntype c\n");
  p.play(0);
  p.play(400 * ms);
  p.key(key::space, 400 * ms);
  EXPECT_EQ(p.title(), "paused (Space goes on)");
  EXPECT_EQ(p.play(9000 * ms), lesson_player::never);
  EXPECT_EQ(program_reads(), "");
  // Still: the right arrow ends the wait and plays on to the next one, which stands still too.
  p.key(key::right, 9000 * ms);
  p.play(9000 * ms);
  EXPECT_EQ(program_reads(), "a");
  p.play(20000 * ms);
  EXPECT_EQ(program_reads(), "");
  // Going on: the wait the step began has had none of its second yet.
  p.key(key::space, 20000 * ms);
  p.play(20999 * ms);
  EXPECT_EQ(program_reads(), "");
  p.play(21000 * ms);
  EXPECT_EQ(program_reads(), "b");
  // Playing: the right arrow cuts the wait short.
  p.key(key::right, 21001 * ms);
  p.play(21001 * ms);
  EXPECT_EQ(program_reads(), "c");
  EXPECT_FALSE(p.playing());
}

TEST_F(lesson, esc_stops_the_lesson_and_gives_the_keyboard_back) {
  lesson_player& p = load("caption One\npause\ntype x\n");
  p.play(0);
  p.key(key::escape, 1 * ms);
  EXPECT_FALSE(p.playing());
  EXPECT_EQ(p.play(2 * ms), lesson_player::never);
  EXPECT_EQ(program_reads(), "");  // the rest is never typed
  EXPECT_EQ(p.title(), "");
  EXPECT_EQ(p.take_message(), "the lesson stopped: the keyboard is yours");
}

TEST_F(lesson, an_idle_goes_on_when_the_program_waits_with_no_key_left) {
  lesson_player& p = load("idle\ntype a\n");
  p.play(0);
  vm.waiting_for_input.store(1);
  platform::push_key(vm, reinterpret_cast<const std::uint8_t*>("q"), 1);  // not yet read
  p.play(10 * ms);
  EXPECT_TRUE(p.playing());
  EXPECT_EQ(program_reads(), "q");
  p.play(20 * ms);
  EXPECT_EQ(program_reads(), "a");
}

TEST_F(lesson, speed_sets_the_pace_of_every_program_on_the_screen) {
  lesson_player& p = load("speed 300\nwait 100\nspeed 0\n");
  p.play(0);
  EXPECT_EQ(vm.pace_rate.load(), 300u);
  p.play(100 * ms);
  EXPECT_EQ(vm.pace_rate.load(), 0u);
}

TEST_F(lesson, clicks_holds_and_the_wheel_reach_a_program_that_reads_the_mouse) {
  vm.mouse_wanted.store(1);
  lesson_player& p =
      load("click 10 20\nwheel -3\ndoubleclick 600 300\npress 5 6 right\nwheel 1\nrelease\n");
  p.play(0);
  using kind = platform::mouse_event::kind;
  struct expected {
    kind what;
    int x, y, button, wheel;
  };
  // A click is the button down and up at once; the wheel turns where the pointer is.
  const expected events[] = {
      {kind::click, 10, 20, 1, 0},     {kind::release, 10, 20, 1, 0},
      {kind::wheel, 10, 20, 0, -3},    {kind::double_click, 600, 300, 1, 0},
      {kind::release, 600, 300, 1, 0}, {kind::click, 5, 6, 3, 0},
      {kind::wheel, 5, 6, 0, 1},       {kind::release, 5, 6, 3, 0},
  };
  for (const expected& x : events) {
    ASSERT_TRUE(platform::mouse_waiting(vm));
    const platform::mouse_event e = platform::take_mouse(vm);
    EXPECT_EQ(e.what, x.what);
    EXPECT_EQ(e.x, x.x);
    EXPECT_EQ(e.y, x.y);
    EXPECT_EQ(e.button, x.button);
    EXPECT_EQ(e.wheel, x.wheel);
  }
  EXPECT_FALSE(platform::mouse_waiting(vm));
}

// The program's part of a numbers request: it answers the first one as the machine does (here
// without writing: what it was asked is kept for the test).
struct numbers_request_seen {
  std::string path;
  bool replace = false;
};

std::thread answer_numbers(platform::video_memory& vm, bool written, const char* reply,
                           numbers_request_seen& seen) {
  return std::thread([&vm, written, reply, &seen] {
    while (vm.numbers_asked.load() == 0) std::this_thread::yield();
    seen.path = vm.numbers_path;
    seen.replace = vm.numbers_replace != 0;
    vm.numbers_written = written ? 1 : 0;
    vm.numbers_rows = 1000000;
    vm.numbers_dropped = written ? 20 : 0;
    std::snprintf(vm.numbers_reply, sizeof vm.numbers_reply, "%s", reply);
    vm.numbers_answered.store(vm.numbers_asked.load());
    platform::wake_all(vm.numbers_answered);
  });
}

TEST_F(lesson, numbers_has_the_program_write_its_table_where_the_runner_would) {
  lesson_player& p = load("numbers run.csv\n");
  numbers_request_seen seen;
  std::thread program = answer_numbers(vm, true, "", seen);
  p.play(0);
  program.join();
  EXPECT_EQ(seen.path, (std::filesystem::current_path() / "run.csv").string());
  EXPECT_TRUE(seen.replace);
  EXPECT_EQ(p.take_message(),
            "saved run.csv (the newest 1000000 rows; 20 older ones dropped); "
            "the lesson is over: the keyboard is yours");
}

TEST_F(lesson, numbers_says_why_a_program_gave_none) {
  lesson_player& p = load("idle\nnumbers run.csv\n");
  numbers_request_seen seen;
  std::thread program = answer_numbers(vm, false, "menu keeps no numbers", seen);
  program_reads();
  p.play(0);
  p.play(10 * ms);
  program.join();
  EXPECT_NE(p.take_message().find("line 2: menu keeps no numbers"), std::string::npos);
}

}  // namespace
}  // namespace display
