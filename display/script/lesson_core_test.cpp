// The lesson core as both hosts drive it: a screen with no program, where the test reads the keys
// and says when the program waits, a stage that notes what it is asked, and the test's clock.
#include "display/script/lesson_core.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/keys.h"

namespace display {
namespace {

using key = lesson_core::teacher_key;
constexpr std::int64_t ms = 1000;

// Notes each request, and answers as the window would.
class noting_stage final : public lesson_stage {
 public:
  void speed(std::uint32_t rate) override { asked += "speed " + std::to_string(rate) + ";"; }
  std::string save(const script_command& c) override {
    asked += "save " + c.file + ";";
    return "saved " + c.file;
  }
  std::string record(const script_command& c, std::int64_t now_us) override {
    asked += "record " + c.file + " at " + std::to_string(now_us / ms) + ";";
    recording = true;
    return "recording to " + c.file;
  }
  std::string stop_recording(std::int64_t now_us) override {
    if (!recording) return "";
    recording = false;
    asked += "stop at " + std::to_string(now_us / ms) + ";";
    return "recording saved";
  }
  std::string asked;
  bool recording = false;
};

class lesson_core_test : public testing::Test {
 protected:
  lesson_core_test() { platform::reset_video_memory(vm); }

  lesson_core& load(const std::string& text) {
    std::vector<script_command> commands;
    std::string error;
    EXPECT_TRUE(parse_script(text, commands, error)) << error;
    core.emplace(vm, stage, std::move(commands));
    return *core;
  }
  // The program reads every key waiting and waits for the next.
  std::string program_reads() {
    std::string got;
    while (platform::keys_waiting(vm) > 0) got += static_cast<char>(platform::take_key_byte(vm));
    vm.waiting_for_input.store(1);
    return got;
  }

  platform::video_memory vm{};
  noting_stage stage;
  std::optional<lesson_core> core;
};

// At a time, the teacher's key (or none: the host only plays), then what the program has read
// since the step before (null: it is busy, reads nothing and does not wait) and what the caption
// line says.
struct step {
  std::int64_t at_ms;
  std::optional<key> pressed;
  const char* reads;
  const char* title;
};

struct key_case {
  const char* name;
  const char* script;
  std::vector<step> steps;
  const char* said;  // what the lesson said by the last step
};

const key_case key_cases[] = {
    {"a pause waits for Space as long as the teacher talks",
     "caption One\npause\ntype a\n",
     {{0, {}, "", "One (Space goes on)"},
      {9000, {}, "", "One (Space goes on)"},
      {9000, key::space, "a", ""}},
     "the lesson is over: the keyboard is yours"},
    {"the right arrow ends a pause too",
     "pause\ntype a\npause\n",
     {{0, {}, "", "Space goes on"}, {5, key::right, "a", "Space goes on"}},
     ""},
    {"Space stands a wait still, and its time counts again from where it stood",
     "wait 1000\ntype a\n",
     {{0, {}, "", ""},
      {400, key::space, "", "paused (Space goes on)"},
      {9000, {}, "", "paused (Space goes on)"},
      {9000, key::space, "", ""},
      {9599, {}, "", ""},
      {9600, {}, "a", ""}},
     "the lesson is over: the keyboard is yours"},
    {"the right arrow cuts a wait short",
     "caption Two\nwait 5000\ntype a\nwait 5000\ntype b\n",
     {{0, {}, "", "Two"}, {10, key::right, "a", "Two"}, {4999, {}, "", "Two"}, {5010, {}, "b", ""}},
     "the lesson is over: the keyboard is yours"},
    {"while still, the right arrow plays on to the next wait, which stands still too",
     "caption Three\nwait 1000\ntype a\ncaption Four\nwait 1000\ntype b\n",
     {{0, {}, "", "Three"},
      {0, key::space, "", "Three (paused: Space goes on)"},
      {5000, key::right, "a", "Four (paused: Space goes on)"},
      {9000, {}, "", "Four (paused: Space goes on)"},
      {9000, key::right, "b", ""}},
     "the lesson is over: the keyboard is yours"},
    {"Esc stops the lesson, and its keys are nobody's after",
     "caption Five\nwait 1000\ntype a\n",
     {{0, {}, "", "Five"},
      {10, key::escape, "", ""},
      {2000, {}, "", ""},
      {2000, key::space, "", ""}},
     "the lesson stopped: the keyboard is yours"},
    {"an idle goes on when the program waits with every key read",
     "type ab\nidle\ntype c\n",
     {{0, {}, nullptr, ""}, {10, {}, "ab", ""}, {20, {}, "c", ""}},
     "the lesson is over: the keyboard is yours"},
    {"an idle that never comes goes on after a minute",
     "wait 1\nidle\ntype c\n",
     {{0, {}, nullptr, ""}, {1, {}, nullptr, ""}, {60000, {}, nullptr, ""}, {60001, {}, "c", ""}},
     "the lesson is over: the keyboard is yours"},
};

TEST_F(lesson_core_test, the_teachers_keys_and_what_each_step_waits_for) {
  for (const key_case& c : key_cases) {
    SCOPED_TRACE(c.name);
    platform::reset_video_memory(vm);
    lesson_core& lesson = load(c.script);
    for (const step& s : c.steps) {
      SCOPED_TRACE(s.at_ms);
      if (s.pressed) lesson.key(*s.pressed, s.at_ms * ms);
      lesson.play(s.at_ms * ms);
      if (s.reads != nullptr) {
        EXPECT_EQ(program_reads(), s.reads);
      }
      EXPECT_EQ(lesson.title(), s.title);
    }
    EXPECT_EQ(lesson.take_message(), c.said);
  }
}

TEST_F(lesson_core_test, says_when_it_next_needs_to_play) {
  lesson_core& lesson = load("wait 300\nidle\npause\n");
  EXPECT_EQ(lesson.play(0), 300 * ms);
  EXPECT_EQ(lesson.play(100 * ms), 300 * ms);  // the wait's end does not move
  EXPECT_EQ(lesson.play(300 * ms), 300 * ms + lesson_core::look_us);  // an idle looks again
  program_reads();
  EXPECT_EQ(lesson.play(310 * ms), lesson_core::never);  // a pause: only the teacher ends it
  lesson.key(key::space, 320 * ms);
  EXPECT_EQ(lesson.play(320 * ms), lesson_core::never);
  EXPECT_FALSE(lesson.playing());
}

TEST_F(lesson_core_test, asks_the_stage_and_says_what_it_answers) {
  lesson_core& lesson =
      load("speed 300\npng a.png\nrecord lesson.gif\nwait 100\nstop\nrecord b.gif\ntype x\n");
  lesson.play(0);
  EXPECT_EQ(stage.asked, "speed 300;save a.png;record lesson.gif at 0;");
  EXPECT_EQ(lesson.take_message(), "saved a.png; recording to lesson.gif");
  EXPECT_EQ(lesson.take_message(), "");
  lesson.play(100 * ms);
  // The lesson's end stops the recording still running.
  EXPECT_EQ(stage.asked,
            "speed 300;save a.png;record lesson.gif at 0;stop at 100;record b.gif at 100;"
            "stop at 100;");
  EXPECT_EQ(lesson.take_message(),
            "recording saved; recording to b.gif; recording saved; the lesson is over: the "
            "keyboard is yours");
}

TEST_F(lesson_core_test, keys_a_full_ring_cannot_take_wait_for_the_program) {
  std::string many(300, 'k');
  lesson_core& lesson = load("type " + many + "\ntype z\n");
  lesson.play(0);
  EXPECT_TRUE(lesson.playing());
  std::string got = program_reads();
  EXPECT_LT(got.size(), many.size());
  lesson.play(10 * ms);
  got += program_reads();
  EXPECT_EQ(got, many + "z");
  EXPECT_FALSE(lesson.playing());
}

}  // namespace
}  // namespace display
