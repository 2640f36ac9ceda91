// The pace, on the virtual clock: how long a number of screen operations takes at a rate, keys
// while slowed, the program's own waits on top, and the rates the keys step through.

#include "platform/pace.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/session.h"

namespace {

using outcome = platform::driver::outcome;
using testing_support::session;

// A program that makes `count` of one kind of screen operation, then waits for a key.
session operations(int count, void (*one)(platform::machine&, int)) {
  return session([count, one](platform::machine& m) {
    m.set_screen_mode(platform::graphics_mode);
    for (int i = 0; i < count; ++i) one(m, i);
    m.read_key();
    return 0;
  });
}

// Program time from the start to the wait at the end.
std::int64_t time_taken_us(session& s) {
  const std::int64_t start = s.time_us();
  EXPECT_EQ(s.idle(), outcome::idle);
  return s.time_us() - start;
}

TEST(pace, each_kind_of_operation_takes_one_step_of_the_rate) {
  struct kind {
    const char* name;
    void (*one)(platform::machine&, int);
  };
  const kind kinds[] = {
      {"plot", [](platform::machine& m, int i) { m.plot(i % 640, 100); }},
      {"line", [](platform::machine& m, int i) { m.draw_line(0, i % 350, 639, 0); }},
      {"box", [](platform::machine& m,
                 int) { m.draw_line(10, 10, 20, 20, 3, platform::line_shape::box); }},
      {"fill", [](platform::machine& m, int) { m.set_view(5, 5, 50, 50, 2, 4); }},
      {"print", [](platform::machine& m, int) { m.print_text("abc", platform::end_line); }},
      {"number", [](platform::machine& m, int i) { m.print_number(i, platform::stay); }},
      {"clear", [](platform::machine& m, int) { m.clear_screen(); }},
      {"circle", [](platform::machine& m, int) { m.draw_circle(300, 100, 40); }},
      {"text at", [](platform::machine& m, int) { m.draw_text_at(10, 10, "chaos"); }},
  };
  for (const kind& k : kinds)
    for (std::uint32_t rate : {100u, 1000u, 30000u}) {
      session s = operations(300, k.one);
      s.memory().pace_rate = rate;
      // 300 operations and the screen mode's clear: 300 steps after the first.
      const std::int64_t expected = 300LL * 1000000 / rate;
      const std::int64_t taken = time_taken_us(s);
      EXPECT_GE(taken, expected) << k.name << " at " << rate;
      EXPECT_LE(taken, expected + expected / 20 + 2000) << k.name << " at " << rate;
    }
}

TEST(pace, full_speed_adds_nothing_and_the_picture_is_the_same) {
  auto picture = [](std::uint32_t rate, std::int64_t& taken) {
    session s = operations(2000, [](platform::machine& m, int i) {
      m.draw_line(i % 640, 0, 639 - i % 640, 349, i % 16);
    });
    s.memory().pace_rate = rate;
    taken = time_taken_us(s);
    std::vector<int> pixels;
    for (int y = 0; y < 350; ++y)
      for (int x = 0; x < 640; ++x) pixels.push_back(s.pixel(x, y));
    return pixels;
  };
  std::int64_t fast = 0, slow = 0;
  const std::vector<int> at_full = picture(0, fast);
  EXPECT_EQ(picture(3000, slow), at_full);
  EXPECT_EQ(fast, 0) << "nothing on the virtual clock waits at full speed";
  EXPECT_NEAR(static_cast<double>(slow), 2000.0 / 3000 * 1e6, 2000);
}

// Plots until a key is pressed; the number of plots made goes into `made`.
session plots_until_a_key(std::int64_t& made) {
  return session([&made](platform::machine& m) {
    m.set_screen_mode(platform::graphics_mode);
    for (made = 0; !m.key_pressed(); ++made) m.plot(made % 640, made / 640 % 350);
    return m.read_key();
  });
}

TEST(pace, a_key_while_slowed_is_read_at_once) {
  std::int64_t made = 0;
  session s = plots_until_a_key(made);
  s.memory().pace_rate = 100;
  ASSERT_EQ(s.pass_ms(1000), outcome::time_passed);
  EXPECT_NEAR(static_cast<double>(made), 100, 2) << "a hundred points in a second";
  const std::int64_t pressed = s.time_us();
  s.type("\x1b");
  ASSERT_EQ(s.idle(), outcome::ended);
  EXPECT_EQ(s.exit_code(), 27);
  // A step of the rate is 10 ms; the key ends the one under way and the next is not waited for.
  EXPECT_LT(s.time_us() - pressed, 1000);
}

TEST(pace, a_change_of_rate_holds_from_the_next_operation) {
  std::int64_t made = 0;
  session s = plots_until_a_key(made);
  s.memory().pace_rate = 1000;
  ASSERT_EQ(s.pass_ms(500), outcome::time_passed);
  const std::int64_t at_1000 = made;
  s.memory().pace_rate = 100;
  ASSERT_EQ(s.pass_ms(500), outcome::time_passed);
  EXPECT_NEAR(static_cast<double>(at_1000), 500, 5);
  EXPECT_NEAR(static_cast<double>(made - at_1000), 50, 3);
}

TEST(pace, the_programs_own_waits_come_on_top) {
  session s([](platform::machine& m) {
    m.set_screen_mode(platform::graphics_mode);
    for (int i = 0; i < 100; ++i) {
      m.plot(i, 10);
      m.idle_steps(5000);  // 5 ms of counting
    }
    m.delay_ms(250);
    m.sleep_seconds(0.25);
    m.read_key();
    return 0;
  });
  s.memory().pace_rate = 200;
  // 100 points at 200 a second, 100 pauses of 5 ms, and half a second of sleeping.
  EXPECT_NEAR(static_cast<double>(time_taken_us(s)), 0.5e6 + 0.5e6 + 0.5e6, 10000);
}

TEST(pace, repaints_in_an_unpaced_scope_take_no_time_and_new_drawing_keeps_the_pace) {
  // Ten frames: the picture so far painted again (every kind of operation, a nested scope too),
  // then a hundred new points.
  session s([](platform::machine& m) {
    m.set_screen_mode(platform::graphics_mode);
    for (int frame = 0; frame < 10; ++frame) {
      {
        const platform::machine::unpaced repaint(m);
        m.clear_screen();
        for (int i = 0; i < 100 * frame; ++i) m.plot(i % 640, i / 640 + 200);
        m.draw_line(0, 20, 639, 150, 3);
        m.draw_line(10, 10, 20, 20, 3, platform::line_shape::filled_box);
        {
          const platform::machine::unpaced inner(m);
          m.print_text("frame", platform::stay);
        }
        m.print_number(frame, platform::stay);
        m.draw_text_at(100, 100, "again");
      }
      for (int i = 0; i < 100; ++i) m.plot((100 * frame + i) % 640, (100 * frame + i) / 640 + 200);
    }
    m.read_key();
    return 0;
  });
  s.memory().pace_rate = 1000;
  // The thousand new points, at a thousand a second, and nothing for the repaints.
  EXPECT_NEAR(static_cast<double>(time_taken_us(s)), 1e6, 2000);
  EXPECT_EQ(s.count_pixels(0, 200, 639, 201, 15), 1000) << "every point drawn";
}

TEST(pace, the_keys_step_through_the_rates) {
  using platform::faster_pace;
  using platform::slower_pace;
  const std::vector<std::uint32_t> down = {0, 100000, 30000, 10000, 3000, 1000, 300, 100, 100};
  std::uint32_t rate = 0;
  for (std::size_t i = 1; i < down.size(); ++i) EXPECT_EQ(rate = slower_pace(rate), down[i]);
  for (std::size_t i = down.size() - 2; i-- > 0;) EXPECT_EQ(rate = faster_pace(rate), down[i]);
  EXPECT_EQ(faster_pace(0), 0u);
  // A rate from the runner between two of the list's steps to its neighbours.
  EXPECT_EQ(slower_pace(500), 300u);
  EXPECT_EQ(faster_pace(500), 1000u);
  EXPECT_EQ(slower_pace(50), 50u);
  EXPECT_EQ(faster_pace(500000), 0u);
  EXPECT_EQ(platform::pace_words(0), "full speed");
  EXPECT_EQ(platform::pace_words(1000), "1000 operations a second");
}

}  // namespace
