// The window's pace keys and what the title bar says of them.

#include "display/window/pace_keys.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/pace.h"

namespace {

SDL_Keysym ctrl(SDL_Keycode sym) {
  SDL_Keysym key{};
  key.sym = sym;
  key.mod = KMOD_LCTRL;
  return key;
}

TEST(pace_keys, the_title_says_the_latest_rate_only) {
  using display::pace_title;
  constexpr std::int64_t second = 1000000;
  struct step {
    SDL_Keycode key;
    std::int64_t at_us;
    std::string title;
  };
  const struct {
    std::string name;
    std::uint32_t first_rate;
    std::vector<step> steps;
  } cases[] = {
      {"Ctrl+0, then Ctrl+Minus within the note's time",
       1000,
       {{SDLK_0, 0, " - full speed"}, {SDLK_MINUS, second, " - 100000 operations a second"}}},
      {"Ctrl+Plus up to full speed, then Ctrl+Minus",
       100000,
       {{SDLK_PLUS, 0, " - full speed"},
        {SDLK_MINUS, 2 * second, " - 100000 operations a second"}}},
      {"slower and slower",
       0,
       {{SDLK_MINUS, 0, " - 100000 operations a second"},
        {SDLK_KP_MINUS, 1, " - 30000 operations a second"}}},
      {"full speed again after a slowed rate",
       1000,
       {{SDLK_0, 0, " - full speed"},
        {SDLK_MINUS, 1, " - 100000 operations a second"},
        {SDLK_0, 2, " - full speed"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto vm = std::make_unique<platform::video_memory>();
    platform::reset_video_memory(*vm);
    vm->pace_rate = c.first_rate;
    pace_title title;
    for (const step& s : c.steps) {
      ASSERT_TRUE(display::pace_key(ctrl(s.key), *vm));
      title.key_applied(*vm, s.at_us);
      EXPECT_EQ(title.text(*vm, s.at_us), s.title);
      EXPECT_EQ(title.text(*vm, s.at_us + pace_title::full_speed_note_us - 1), s.title)
          << "for as long as it holds, or as long as the note stays";
    }
    // Full speed says so for a moment only; a slowed rate for as long as it holds.
    const std::int64_t later = c.steps.back().at_us + pace_title::full_speed_note_us;
    EXPECT_EQ(title.text(*vm, later),
              vm->pace_rate == 0 ? std::string() : " - " + platform::pace_words(vm->pace_rate));
  }
}

TEST(pace_keys, keys_without_ctrl_or_of_other_kinds_leave_the_rate) {
  auto vm = std::make_unique<platform::video_memory>();
  platform::reset_video_memory(*vm);
  vm->pace_rate = 1000;
  SDL_Keysym plain = ctrl(SDLK_MINUS);
  plain.mod = KMOD_NONE;
  EXPECT_FALSE(display::pace_key(plain, *vm));
  EXPECT_FALSE(display::pace_key(ctrl(SDLK_a), *vm));
  EXPECT_EQ(vm->pace_rate, 1000u);
  EXPECT_TRUE(display::pace_key(ctrl(SDLK_EQUALS), *vm));
  EXPECT_EQ(vm->pace_rate, 3000u);
}

}  // namespace
