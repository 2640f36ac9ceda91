// The mouse in the key ring.

#include <gtest/gtest.h>

#include <memory>

#include "platform/keys.h"
#include "platform/machine.h"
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

TEST(mouse, moves_of_a_held_button_never_crowd_out_its_release) {
  auto vm = std::make_unique<video_memory>();
  reset_video_memory(*vm);
  vm->mouse_wanted.store(1);
  int moves = 0;
  while (push_mouse(*vm, {kind::move, moves, 7, 1, 0})) ++moves;
  EXPECT_EQ(moves, static_cast<int>(key_ring_size / mouse_record_size) - 1);
  EXPECT_TRUE(push_mouse(*vm, {kind::release, 3, 4, 1, 0})) << "room kept for the release";
  const mouse_event first = peek_mouse(*vm);
  EXPECT_EQ(first.what, kind::move);
  EXPECT_EQ(keys_waiting(*vm), static_cast<std::uint32_t>(moves + 1) * mouse_record_size)
      << "a peek takes nothing";
  for (int i = 0; i < moves; ++i) EXPECT_EQ(take_mouse(*vm).x, i);
  const mouse_event last = take_mouse(*vm);
  EXPECT_EQ(last.what, kind::release);
  EXPECT_EQ(last.x, 3);
  EXPECT_EQ(last.y, 4);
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

}  // namespace
}  // namespace platform
