#pragma once
// The video memory: everything a program shows and everything the display sends it, as plain data
// with a fixed layout, so that it can live in shared memory between a program and the display.
// No pointers, no std::string; only the program writes the screen part, only the display (or a
// test driver) writes keys.

#include <atomic>
#include <cstdint>
#include <type_traits>

namespace platform {

inline constexpr int text_rows = 25;
inline constexpr int text_columns = 80;
inline constexpr int cell_width = 8;
inline constexpr int cell_height = 14;
inline constexpr int screen_width = 640;
inline constexpr int screen_height = 350;
inline constexpr std::uint32_t key_ring_size = 256;              // a power of two
inline constexpr std::uint32_t video_memory_magic = 0x43484c42;  // "CHLB"
inline constexpr std::uint32_t video_memory_version = 6;

// One text cell: a code page 437 character and its colours.
struct text_cell {
  std::uint8_t character;
  std::uint8_t foreground;  // 0..15
  std::uint8_t background;  // 0..15
};

// Why the program handed control back to the driver of a virtual clock.
enum class park_reason : std::uint32_t {
  running = 0,      // not parked
  waiting_for_key,  // blocked on an empty key ring (or polling it with nothing drawn)
  deadline,         // its clock reached the time the driver allowed
  ended,            // the program ended; see exit_code
};

enum class clock_kind : std::uint32_t { real = 0, virtual_time = 1 };

struct video_memory {
  std::uint32_t magic;
  std::uint32_t version;

  // --- the screen (written by the program) ---
  std::uint8_t mode;                                 // 0: 80 x 25 text, 9: 640 x 350 graphics
  std::uint8_t cursor_row;                           // 1..25
  std::uint8_t cursor_column;                        // 1..80
  std::uint8_t cursor_visible;                       // 0 or 1
  text_cell text[text_rows][text_columns];           // kept in both modes
  std::uint8_t pixels[screen_height][screen_width];  // colour indexes 0..15, both modes
  std::uint8_t palette[16];                          // 6-bit colour shown for each index
  std::atomic<std::uint32_t> change_counter;         // bumped after every change of the screen
  std::atomic<std::uint32_t> bell_counter;           // bumped by every character 7 printed
  char window_title[64];                             // the running program's name

  // --- the keyboard (written by the display or a test driver) ---
  std::atomic<std::uint32_t> key_head;  // next free slot; the producer's
  std::atomic<std::uint32_t> key_tail;  // next key to read; the program's
  std::uint8_t keys[key_ring_size];
  std::atomic<std::uint32_t> waiting_for_input;  // 1 while the program blocks for a key
  std::atomic<std::uint32_t> mouse_wanted;       // 1: the program reads mouse events (the ring)

  // --- settings of the machine (written by whoever creates it) ---
  std::uint32_t graphics_available;  // 0: opening the graphics screen fails
  clock_kind clock;

  // --- the virtual clock and its driver (used when clock is virtual_time) ---
  std::atomic<std::int64_t>
      virtual_time_us;                    // the program's clock, microseconds since day 0 midnight
  std::atomic<std::int64_t> deadline_us;  // the program may run until its clock reaches this
  std::atomic<std::uint32_t> run_until_idle;  // 1: also stop when the program waits for a key
  std::atomic<std::uint32_t> grant;           // bumped by the driver to let the program run
  std::atomic<std::uint32_t> parked_grant;    // set to grant by the program when it parks
  std::atomic<park_reason> parked_why;
  std::atomic<std::int32_t> exit_code;
  std::atomic<std::uint32_t> stop_requested;  // 1: the driver ends the program at its next park

  // --- the pace (set by the window, the page or the runner; kept across program starts) ---
  std::atomic<std::uint32_t> pace_rate;  // screen operations let through a second; 0: full speed

  // --- the display's rest (a window that has seen no change for a while sleeps) ---
  std::atomic<std::uint32_t> display_asleep;  // 1 while the display waits for news of a change
  std::atomic<std::uint32_t> screen_news;     // bumped (and woken) by a program that blocks after
                                              // drawing while the display sleeps

  // --- the numbers table: the display asks, the program writes it as CSV where it is told ---
  std::atomic<std::uint32_t> numbers_asked;     // bumped by the display once numbers_path is set
  std::atomic<std::uint32_t> numbers_answered;  // set to numbers_asked by the program when done
  std::uint32_t numbers_replace;                // 1: a file at the path is replaced; 0: it is kept
  std::uint32_t numbers_written;  // 1: the file was written; 0: numbers_reply says why
  std::int32_t numbers_error;     // errno of a failed write (EEXIST: a file is there)
  std::uint64_t numbers_rows;     // rows written
  std::uint64_t numbers_dropped;  // older rows the table no longer held
  char numbers_path[4096];        // an absolute path
  char numbers_reply[512];        // why nothing was written
  // The page writes no files: with numbers_in_memory 1 the program makes the CSV in parts in its
  // own memory (the page's module), one at a time. For each it names where the part lies, sets
  // numbers_last on the last one, answers (with the first), then bumps numbers_part, and waits
  // until the page has copied it and set numbers_taken to numbers_part; then it frees that part
  // and makes the next.
  std::uint32_t numbers_in_memory;
  std::atomic<std::uint32_t> numbers_taken;
  std::uint64_t numbers_text_address;       // where the part lies, 0 when nothing is kept
  std::uint64_t numbers_text_size;          // its bytes
  std::atomic<std::uint32_t> numbers_part;  // bumped by the program for every part it names
  std::uint32_t numbers_last;               // 1: the part named is the CSV's last
};

static_assert(std::is_standard_layout_v<video_memory>);
static_assert(std::atomic<std::uint32_t>::is_always_lock_free);
static_assert(std::atomic<std::int64_t>::is_always_lock_free);

// The sixteen standard colours as 6-bit values rgbRGB (lower case: the 1/3 bits, upper: 2/3).
inline constexpr std::uint8_t standard_palette[16] = {0,  1,  2,  3,  4,  5,  20, 7,
                                                      56, 57, 58, 59, 60, 61, 62, 63};

// Red, green and blue (0..255) of a 6-bit colour value.
struct rgb {
  std::uint8_t r, g, b;
};
constexpr rgb rgb_of(std::uint8_t value) {
  auto channel = [value](int high_bit, int low_bit) {
    return static_cast<std::uint8_t>(0xAA * ((value >> high_bit) & 1) +
                                     0x55 * ((value >> low_bit) & 1));
  };
  return {channel(2, 5), channel(1, 4), channel(0, 3)};
}

// A fresh machine: text mode, blank grey-on-black screen, standard palette, real clock.
void reset_video_memory(video_memory& vm);

}  // namespace platform
