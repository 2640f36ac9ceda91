#pragma once
// In-process sessions: a program runs on a headless machine with the virtual clock while a test
// types keys, lets it run until it waits for input or for a stretch of program time, and reads
// what the screen shows and what program was started.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/host/driver.h"
#include "platform/machine.h"
#include "platform/video_memory.h"

namespace testing_support {

// What a test host was asked to do.
struct host_log {
  std::vector<std::string> programs_started;
  std::vector<std::string> commands_run;
  std::map<std::string, std::string> kept_files;  // the files the program keeps, by name
};

// A host for machines built by hand (benchmarks, tests of a machine without a session): a program
// start ends the program, a command does nothing.
class ending_host final : public platform::host {
 public:
  platform::start_error start_program(const std::string&) override {
    throw platform::program_exit{0};
  }
  platform::start_error run_command(const std::string&,
                                    const std::function<void(std::string_view)>&) override {
    return platform::start_error::none;
  }
};

// Runs a program on a machine built here, with `keys` typed ahead, until it waits for a key nobody
// typed (it waits on the keyboard, or polls it with nothing drawn) or ends. With `real_time` its
// sleeps and pauses take real time, as in a window; without, nothing waits, and each look at the
// clock finds 10 ms gone. For benchmarks: nothing but the program runs, on this thread.
void run_until_unanswered(platform::video_memory& vm, platform::entry_point entry,
                          const std::string& module, std::string_view keys, bool real_time = false,
                          const std::string& command_line = {});

struct session_options {
  std::string module = "testprogram";
  std::int64_t start_time_of_day_us = platform::virtual_start_us;
  bool graphics_available = true;
  // What start_program answers: none means the start succeeds (and ends the session).
  platform::start_error program_start_result = platform::start_error::none;
  platform::start_error command_result = platform::start_error::none;
  std::string command_output;                     // what a command prints
  std::vector<std::string> missing_programs;      // names program_exists denies ("orbitride")
  std::string command_line;                       // what followed the program's name
  std::map<std::string, std::string> kept_files;  // the files kept for the user at the start
  bool keeps_files = true;                        // false: writing a kept file fails
  std::string kept_read_refusal;                  // not empty: reading a kept file fails so
};

class session {
 public:
  using program = std::function<int(platform::machine&)>;

  explicit session(program body, session_options options = {});
  // A program of the suite by its build's name ("cornerhop", "relay1"), as programs.list names
  // it; the options' module becomes that name. Defined in the chaoslab_suite_session library.
  explicit session(std::string_view build, session_options options = {});
  ~session();
  session(const session&) = delete;
  session& operator=(const session&) = delete;

  // ---- driving ----
  void type(std::string_view keys);            // characters; "\0" + scan code for extended keys
  void type_key(std::uint8_t scan);            // one extended key
  void mouse(const platform::mouse_event& e);  // a mouse event, for a program that reads them
  platform::driver::outcome idle();            // runs until the program waits for a key
  platform::driver::outcome pass_ms(std::int64_t ms);  // lets ms of program time pass
  platform::driver::outcome pass_us(std::int64_t us);

  // ---- reading ----
  std::string row(int r) const;                         // the 80 characters row r shows (UTF-8)
  std::string text_at(int r, int c, int length) const;  // part of a row (UTF-8)
  const platform::text_cell& cell(int r, int c) const;
  int foreground(int r, int c) const { return cell(r, c).foreground; }
  int background(int r, int c) const { return cell(r, c).background; }
  int pixel(int x, int y) const;  // the colour index at a screen pixel
  int count_pixels(int x1, int y1, int x2, int y2, int colour) const;  // inclusive rectangle
  int mode() const;
  int cursor_row() const;
  int cursor_column() const;
  bool cursor_visible() const;
  std::uint32_t bells() const;
  std::int64_t time_us() const;  // the program's clock
  std::uint32_t keys_left() const;

  // ---- how it ended ----
  bool ended() const;
  int exit_code() const;
  const host_log& log() const { return *log_; }
  std::string started_program() const;  // "" when none

  platform::video_memory& memory() { return *vm_; }
  const platform::video_memory& memory() const { return *vm_; }

 private:
  std::unique_ptr<platform::video_memory> vm_;
  std::unique_ptr<host_log> log_;
  std::unique_ptr<platform::driver> driver_;
  std::thread thread_;
};

}  // namespace testing_support
