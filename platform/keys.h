#pragma once
// Keys: the codes poll_key and read_key give, and the ring of the video memory that carries them
// from the display (or a test's driver) to the program, in order.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/video_memory.h"

namespace platform {

// Keys as poll_key gives them: "" (none), one character, or "\0" and a scan code.
namespace keys {
inline constexpr char enter = 13;
inline constexpr char escape = 27;
inline constexpr char space = 32;
inline constexpr char backspace = 8;
inline constexpr char tab = 9;
inline constexpr std::uint8_t up = 72, down = 80, left = 75, right = 77, home = 71, end = 79,
                              page_up = 73, page_down = 81, insert = 82, del = 83;
inline constexpr std::uint8_t f1 = 59;  // F1..F10 are 59..68
inline std::string extended(std::uint8_t scan) {
  return std::string{'\0', static_cast<char>(scan)};
}
// Enter, Esc and Space as poll_key returns them.
inline const std::string enter_key(1, enter);
inline const std::string escape_key(1, escape);
inline const std::string space_key(1, space);
}  // namespace keys

// The key in upper case: only the letters a to z change.
std::string upper(std::string_view key);

// Keys in the ring: push (the producer's side) and take (the program's side).
// Puts a whole key (one byte, or 0 and a scan code) into the ring at once; false when full.
bool push_key(video_memory& vm, const std::uint8_t* bytes, std::uint32_t count);
std::uint32_t keys_waiting(const video_memory& vm);
std::uint8_t take_key_byte(video_memory& vm);  // only when keys_waiting() > 0

// The mouse, in the machine's own words: what happened, at which screen pixel (x 0..639, y
// 0..349), with which button, and how many wheel steps. A click is the button going down; the
// button then stays held, the pointer moving (`move`), until its `release`: a plain click is a
// click and a release at once.
struct mouse_event {
  enum class kind : std::uint8_t { click = 1, double_click = 2, wheel = 3, move = 4, release = 5 };
  kind what = kind::click;
  int x = 0, y = 0;
  int button = 1;  // 1 left, 2 middle, 3 right; 0 for the wheel
  int wheel = 0;   // steps, positive away from the user (up), negative towards; -127..127
};

// A mouse event travels in the key ring as one record: the bytes 0 and mouse_marker (no key has
// that scan code), then what, button, x and y (two bytes each, low first) and the wheel's steps.
inline constexpr std::uint8_t mouse_marker = 0xFF;
inline constexpr std::uint32_t mouse_record_size = 9;
// Puts the event into the ring, when the program reads the mouse (mouse_wanted); true when it
// went in or nobody reads it, false when the ring is full. Positions are clipped to the screen.
// A move is refused while the ring has no room left beside it for a release, so a stream of
// moves never crowds out the release that ends a hold.
bool push_mouse(video_memory& vm, const mouse_event& e);
// True when the next thing in the ring is a mouse event; take_mouse takes it, peek_mouse reads it
// and leaves it there.
bool mouse_waiting(const video_memory& vm);
mouse_event take_mouse(video_memory& vm);
mouse_event peek_mouse(const video_memory& vm);

}  // namespace platform
