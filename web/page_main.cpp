// The browser edition's main: the suite's menu (or the program the page's address names) on the
// page's screen. When the suite ends, the page says so, and a key starts the menu again.
//
// The functions below are what the page's display (page_display.js) calls: where the screen lies
// in the module's memory, and the keys typed into it.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

#include "display/script/script.h"
#include "platform/clock.h"
#include "platform/keys.h"
#include "platform/pace.h"
#include "platform/screen_reading.h"
#include "platform/video_memory.h"
#include "suite/registry.h"
#include "web/page_host.h"

namespace {

platform::video_memory screen;  // the page's screen, read by the page's display in place
// Written by the suite's thread, read by the page's (the same thread in the main build). Running
// from the start: the worker build's page looks before main's thread has begun.
std::atomic<bool> suite_running{true};
std::atomic<int> last_exit_code{0};
char text_buffer[256];  // typed text from the page, UTF-8

// Where the page's display finds each part of the screen: byte addresses in the module's memory,
// in the order it reads them (page_display.js, "layout").
std::uint32_t layout[26];

std::uint32_t address_of(const void* p) {
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p));
}

void fill_layout() {
  const platform::video_memory& vm = screen;
  const void* parts[] = {
      &vm.mode,     &vm.cursor_row, &vm.cursor_column,    &vm.cursor_visible, &vm.text,
      &vm.pixels,   &vm.palette,    &vm.change_counter,   &vm.bell_counter,   &vm.window_title,
      &vm.key_head, &vm.key_tail,   &vm.waiting_for_input};
  std::size_t i = 0;
  for (const void* p : parts) layout[i++] = address_of(p);
  layout[i++] = sizeof(platform::text_cell);
  // The numbers request: the page asks and takes the CSV the program names (page_display.js,
  // "numbers").
  const void* numbers[] = {&vm.numbers_asked,   &vm.numbers_answered,     &vm.numbers_in_memory,
                           &vm.numbers_written, &vm.numbers_rows,         &vm.numbers_dropped,
                           &vm.numbers_reply,   &vm.numbers_text_address, &vm.numbers_text_size,
                           &vm.numbers_taken,   &vm.numbers_part,         &vm.numbers_last};
  for (const void* p : numbers) layout[i++] = address_of(p);
}

bool push(const std::uint8_t* bytes, std::uint32_t count) {
  return platform::push_key(screen, bytes, count);
}

}  // namespace

platform::video_memory& web::page_screen() { return screen; }

extern "C" {

const std::uint32_t* chaoslab_layout() {
  fill_layout();  // the page asks before main has run
  return layout;
}

// One key: a character (count 1) or 0 and a scan code (count 2). 0 when the ring is full: the
// key is dropped, as the machine's keyboard buffer dropped it.
int chaoslab_type_key(int first, int second, int count) {
  const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(first),
                                 static_cast<std::uint8_t>(second)};
  return push(bytes, count == 2 ? 2 : 1) ? 1 : 0;
}

char* chaoslab_text_buffer() { return text_buffer; }

// Types the UTF-8 text in the buffer as the window types text input: its code page 437
// characters, each one key; characters that code page lacks are left out.
int chaoslab_type_text(int length) {
  if (length < 0 || length > static_cast<int>(sizeof text_buffer)) return 0;
  const std::string keys =
      display::keys_from_text(std::string_view(text_buffer, static_cast<std::size_t>(length)));
  for (char c : keys) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (!push(&byte, 1)) return 0;
  }
  return 1;
}

// A mouse event on screen pixel (x, y): what 1 click (a button down), 2 double click, 3 wheel,
// 4 a move while a button is held, 5 its release (platform/keys.h); 0 when the ring is full and
// it was dropped. Nothing reaches a program that reads no mouse.
int chaoslab_mouse(int what, int x, int y, int button, int wheel) {
  if (what < 1 || what > 5) return 0;
  platform::mouse_event e;
  e.what = static_cast<platform::mouse_event::kind>(what);
  e.x = x;
  e.y = y;
  e.button = button;
  e.wheel = wheel;
  return platform::push_mouse(screen, e) ? 1 : 0;
}

// 1 when the UTF-8 name in the text buffer is a program the page's address may start in place of
// the menu (as main takes it), else 0.
int chaoslab_known_program(int length) {
  if (length < 0 || length > static_cast<int>(sizeof text_buffer)) return 0;
  return suite::find_program(std::string_view(text_buffer, static_cast<std::size_t>(length))) !=
                 nullptr
             ? 1
             : 0;
}

// The suite's programs, in the order of programs.list, between spaces: every build but the
// launcher's, which only run a batch file for the menu.
const char* chaoslab_program_names() {
  static std::string names;
  names.clear();
  for (const suite::program& p : suite::programs()) {
    if (p.folder == "launcher") continue;
    if (!names.empty()) names += ' ';
    names += p.build;
  }
  return names.c_str();
}

// 1 while a program of the suite runs, 0 once the suite has ended (then chaoslab_exit_code says
// how).
int chaoslab_suite_running() { return suite_running.load() ? 1 : 0; }
int chaoslab_exit_code() { return last_exit_code.load(); }

// Keyboard polls so far (each point of the chaos games polls once): the page's measure of how
// fast a program draws.
double chaoslab_polls() { return static_cast<double>(platform::real_clock_polls()); }

// The screen's 25 rows as UTF-8 text, each ended by a line feed, as the native runner's text dump
// reads them; valid until the next call.
const char* chaoslab_screen_text() {
  static std::string text;
  text = platform::screen_text(screen);
  return text.c_str();
}

// The pace (page_pace.js): the rate in screen operations a second, 0 for full speed; a step of
// the keys (-1 slower, 1 faster, 0 full speed), which returns the new rate; and the rates the
// keys step through, by index, -1 past the last.
int chaoslab_pace() { return static_cast<int>(screen.pace_rate.load(std::memory_order_relaxed)); }
void chaoslab_set_pace(int rate) {
  const auto r = static_cast<std::uint32_t>(rate < 0 ? 0 : rate);
  screen.pace_rate.store(std::min(r, platform::highest_pace_rate), std::memory_order_relaxed);
}
int chaoslab_pace_step(int direction) {
  const std::uint32_t rate = screen.pace_rate.load(std::memory_order_relaxed);
  chaoslab_set_pace(direction == 0  ? 0
                    : direction < 0 ? static_cast<int>(platform::slower_pace(rate))
                                    : static_cast<int>(platform::faster_pace(rate)));
  return chaoslab_pace();
}
int chaoslab_pace_rate(int index) {
  if (index < 0 || index >= static_cast<int>(std::size(platform::pace_rates))) return -1;
  return static_cast<int>(platform::pace_rates[index]);
}

}  // extern "C"

int main(int argc, char** argv) {
  platform::reset_video_memory(screen);
  std::unique_ptr<platform::clock> clk = platform::make_real_clock(screen);
  std::string first = "menu", arguments;
  if (argc > 1 && argv[1][0] != '\0') {
    if (suite::find_program(argv[1]) != nullptr) {
      first = argv[1];
      // The words after the program's name make its command line, as natively.
      for (int i = 2; i < argc; ++i) arguments += (i > 2 ? " " : "") + std::string(argv[i]);
    } else {
      std::fprintf(stderr, "chaoslab: the suite has no program %s; its menu starts\n", argv[1]);
    }
  }
  for (;;) {
    suite_running = true;
    try {
      last_exit_code = web::run_programs(screen, *clk, first, arguments, false);
    } catch (const std::exception& e) {
      // Natively the program's process would end; here the page says the suite has ended.
      std::fprintf(stderr, "chaoslab: %s\n", e.what());
      last_exit_code = 1;
    }
    suite_running = false;
    screen.change_counter.fetch_add(1, std::memory_order_release);
    // The screen stays as the program left it until a key starts the menu again.
    clk->wait_for_key();
    while (platform::keys_waiting(screen) > 0) platform::take_key_byte(screen);
    first = "menu";
    arguments.clear();
  }
}
