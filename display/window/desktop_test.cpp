#include "display/window/desktop.h"

#include <gtest/gtest.h>

using display::choose_desktop;
using display::unreachable_desktop;

TEST(desktop, the_environment_chooses_the_driver_or_says_there_is_no_desktop) {
  struct case_ {
    const char *display, *wayland, *runtime, *driver;
    std::string chosen;
    bool refused;
  };
  for (const case_& c : std::vector<case_>{
           {nullptr, nullptr, "/run/user/1", nullptr, "", true},
           {"", "", "/run/user/1", nullptr, "", true},
           {":0", nullptr, "/run/user/1", nullptr, "x11", false},
           {":0", "", nullptr, nullptr, "x11", false},
           {nullptr, "wayland-0", "/run/user/1", nullptr, "", false},
           {":0", "wayland-0", "/run/user/1", nullptr, "", false},
           {":0", "wayland-0", nullptr, nullptr, "x11", false},
           {nullptr, "wayland-0", nullptr, nullptr, "", true},
           {nullptr, "/run/w/wayland-0", nullptr, nullptr, "", false},
           {nullptr, nullptr, nullptr, "kmsdrm", "", false},
       }) {
    SCOPED_TRACE(testing::Message()
                 << (c.display ? c.display : "-") << " " << (c.wayland ? c.wayland : "-"));
    const display::desktop_choice d = choose_desktop(c.display, c.wayland, c.runtime, c.driver);
    EXPECT_EQ(d.driver, c.chosen);
    EXPECT_EQ(!d.refusal.empty(), c.refused);
  }
  EXPECT_NE(choose_desktop(nullptr, nullptr, nullptr, nullptr)
                .refusal.find("DISPLAY and WAYLAND_DISPLAY are not set"),
            std::string::npos);
}

TEST(desktop, a_display_that_cannot_be_reached_is_named) {
  EXPECT_EQ(unreachable_desktop(":97", nullptr, "X11 not available"),
            "chaoslab: could not reach the display DISPLAY=:97 (X11 not available); chaoslab "
            "--headless --script FILE runs a program without one");
  EXPECT_NE(
      unreachable_desktop(":1", "wayland-1", "").find("WAYLAND_DISPLAY=wayland-1 or DISPLAY=:1"),
      std::string::npos);
}
