#pragma once
// The sixteen colours and the two screen modes by name. Plain ints, so a screen's table of
// numbers and the names read one to one.

namespace platform {

namespace colour {
inline constexpr int black = 0;
inline constexpr int blue = 1;
inline constexpr int green = 2;
inline constexpr int cyan = 3;
inline constexpr int red = 4;
inline constexpr int magenta = 5;
inline constexpr int brown = 6;
inline constexpr int light_grey = 7;
inline constexpr int dark_grey = 8;
inline constexpr int light_blue = 9;
inline constexpr int light_green = 10;
inline constexpr int light_cyan = 11;
inline constexpr int light_red = 12;
inline constexpr int light_magenta = 13;
inline constexpr int yellow = 14;
inline constexpr int white = 15;
}  // namespace colour

// The screen modes of set_screen_mode.
inline constexpr int text_mode = 0;      // 80 x 25 text
inline constexpr int graphics_mode = 9;  // 640 x 350, sixteen colours

}  // namespace platform
