#include "tests/session.h"

#include <algorithm>
#include <cstring>

#include "platform/clock.h"
#include "platform/keys.h"
#include "platform/quiet_counter.h"
#include "platform/screen_reading.h"

namespace testing_support {

namespace {

class test_host final : public platform::host {
 public:
  test_host(host_log& log, const session_options& options) : log_(log), options_(options) {}

  platform::start_error start_program(const std::string& file_name) override {
    // Logged before the answer is chosen, so a refused start appears in the log too.
    log_.programs_started.push_back(file_name);
    if (options_.program_start_result != platform::start_error::none)
      return options_.program_start_result;
    throw platform::program_exit{0};  // the program is replaced: its session ends here
  }

  platform::start_error run_command(const std::string& command_line,
                                    const std::function<void(std::string_view)>& print) override {
    log_.commands_run.push_back(command_line);
    // The output is printed whatever the result, so a test can set up a command that prints
    // something and then fails.
    if (!options_.command_output.empty()) print(options_.command_output);
    return options_.command_result;
  }

  bool program_exists(const std::string& file_name) override {
    // Compares the name exactly as it arrives: with "orbitride" in the list, "Orbitride" still
    // exists.
    return std::find(options_.missing_programs.begin(), options_.missing_programs.end(),
                     file_name) == options_.missing_programs.end();
  }

  std::optional<std::string> read_kept_file(const std::string& name, std::string& why) override {
    why = options_.kept_read_refusal;
    const auto file = log_.kept_files.find(name);
    if (!why.empty() || file == log_.kept_files.end()) return std::nullopt;
    return file->second;
  }

  bool append_kept_line(const std::string& name, const std::string& line, std::string& text,
                        std::string& why) override {
    std::optional<std::string> old = read_kept_file(name, why);
    if (!why.empty()) return false;
    text = old.value_or("");
    if (!text.empty() && text.back() != '\n') text += '\n';
    text += line + "\n";
    return write_kept_file(name, text, why);
  }

  bool write_kept_file(const std::string& name, const std::string& text,
                       std::string& why) override {
    // A refused write leaves the earlier text under that name in the log.
    if (!options_.keeps_files) {
      why = "the disk is full";
      return false;
    }
    log_.kept_files[name] = text;
    return true;
  }

 private:
  host_log& log_;
  const session_options& options_;
};

// The clock of run_until_unanswered.
class unanswered_ends final : public platform::clock {
 public:
  // A null real_ selects the simulated time, which the methods below test for.
  unanswered_ends(platform::video_memory& vm, bool real_time)
      : vm_(vm), real_(real_time ? platform::make_real_clock(vm) : nullptr) {}
  std::int64_t now_us() override { return real_ ? real_->now_us() : time_us_; }
  // Each simulated look moves the time on by 10 ms, so a loop that waits for the time of day to
  // change comes to an end. Only the result wraps at midnight: 5 ms before it, a look gives 5000
  // us, while now_us goes on counting upwards.
  std::int64_t time_of_day_us() override {
    if (real_) return real_->time_of_day_us();
    time_us_ += 10000;
    return time_us_ % (24LL * 3600 * 1000000);
  }
  bool sleep_us(std::int64_t us, bool wake_on_key) override {
    if (real_) return real_->sleep_us(us, wake_on_key);
    // The whole sleep passes at once, and waiting keys do not shorten it.
    time_us_ += us;
    return false;
  }
  // All keys were queued before the start, so an empty queue can get no more and the program ends
  // here, in real time as well. With a key waiting it returns at once.
  void wait_for_key() override {
    if (platform::keys_waiting(vm_) == 0) throw platform::program_exit{0};
  }
  void pace_ns(std::int64_t ns) override {
    if (real_) real_->pace_ns(ns);
  }
  // The counter judges from the change count whether polling goes on with nothing new drawn; a key
  // that is found starts its count afresh.
  void empty_poll(std::uint32_t changes) override {
    if (quiet_.quiet(changes)) throw platform::program_exit{0};
  }
  void timer_read(std::uint32_t) override {}
  void key_found() override { quiet_.reset(); }
  void program_ended(int) override {}

 private:
  platform::video_memory& vm_;
  std::unique_ptr<platform::clock> real_;
  std::int64_t time_us_ = platform::virtual_start_us;
  platform::quiet_counter quiet_;
};

}  // namespace

void run_until_unanswered(platform::video_memory& vm, platform::entry_point entry,
                          const std::string& module, std::string_view keys, bool real_time,
                          const std::string& command_line) {
  platform::reset_video_memory(vm);
  // Queued before the entry point runs, because it holds this thread until the program ends.
  platform::push_key(vm, reinterpret_cast<const std::uint8_t*>(keys.data()),
                     static_cast<std::uint32_t>(keys.size()));
  unanswered_ends clock(vm, real_time);
  ending_host host;
  platform::machine m(vm, clock, host, module, command_line);
  // Leaving by program_exit is an ordinary end here, both for the clock's own ending and for a
  // start of another program through ending_host. The exit code is dropped.
  try {
    entry(m);
  } catch (const platform::program_exit&) {
  }
}

session::session(program body, session_options options)
    : vm_(std::make_unique<platform::video_memory>()), log_(std::make_unique<host_log>()) {
  platform::reset_video_memory(*vm_);
  // What the session itself needs from the options is taken before they are moved into the
  // thread's function below.
  vm_->graphics_available = options.graphics_available ? 1 : 0;
  log_->kept_files = options.kept_files;
  platform::driver::prepare(*vm_, options.start_time_of_day_us);
  driver_ = std::make_unique<platform::driver>(*vm_);
  thread_ = std::thread([this, body = std::move(body), options = std::move(options)] {
    // The clock waits for the driver's first run before the program takes its first step.
    std::unique_ptr<platform::clock> clk = platform::make_virtual_clock(*vm_);
    test_host host(*log_, options);
    int code = 0;
    // Both ways out set the code and meet at program_ended, after the machine is gone. Another
    // kind of exception would leave the thread function and end the whole test process through
    // std::terminate.
    try {
      platform::machine m(*vm_, *clk, host, options.module, options.command_line);
      code = body(m);
    } catch (const platform::program_exit& e) {
      code = e.code;
    }
    clk->program_ended(code);
  });
}

// The members are still alive while this body runs, so the program can go on using the memory and
// the log until the join. Time is passed in steps of one program second until the driver sees the
// end; joining earlier would block on a program that no one drives.
session::~session() {
  if (!driver_->ended()) {
    // Ends a program that is still running: it unwinds at its next park.
    vm_->stop_requested.store(1);
    while (!driver_->ended()) driver_->run_for(1000000);
  }
  thread_.join();
}

void session::type(std::string_view keys) { driver_->type(keys); }

void session::mouse(const platform::mouse_event& e) { platform::push_mouse(*vm_, e); }
void session::type_key(std::uint8_t scan) { driver_->type(platform::keys::extended(scan)); }
platform::driver::outcome session::idle() { return driver_->run_until_idle(); }
platform::driver::outcome session::pass_ms(std::int64_t ms) { return driver_->run_for(ms * 1000); }
platform::driver::outcome session::pass_us(std::int64_t us) { return driver_->run_for(us); }

std::string session::row(int r) const { return platform::row_text(*vm_, r); }

// Columns count from 1 and the text stops at the right edge: from column 78 of 80, a length of 10
// gives three characters. The result can have more bytes than characters, since UTF-8 needs
// several bytes for those beyond ASCII.
std::string session::text_at(int r, int c, int length) const {
  std::string cp437;
  for (int i = 0; i < length && c + i <= platform::text_columns; ++i)
    cp437.push_back(static_cast<char>(platform::shown_character(*vm_, r, c + i)));
  return platform::utf8_from_cp437(cp437);
}

// Rows and columns start at 1 and the array at 0, so neither may be 0. Pixels, below, start at 0
// in both directions.
const platform::text_cell& session::cell(int r, int c) const { return vm_->text[r - 1][c - 1]; }
int session::pixel(int x, int y) const { return vm_->pixels[y][x]; }

// Both corners count: x from 0 to 639 on a single row looks at 640 pixels. Corners in the wrong
// order give 0.
int session::count_pixels(int x1, int y1, int x2, int y2, int colour) const {
  int n = 0;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) n += vm_->pixels[y][x] == colour ? 1 : 0;
  return n;
}

int session::mode() const { return vm_->mode; }
int session::cursor_row() const { return vm_->cursor_row; }
int session::cursor_column() const { return vm_->cursor_column; }
bool session::cursor_visible() const { return vm_->cursor_visible != 0; }
std::uint32_t session::bells() const { return vm_->bell_counter.load(); }
std::int64_t session::time_us() const { return vm_->virtual_time_us.load(); }
std::uint32_t session::keys_left() const { return platform::keys_waiting(*vm_); }
bool session::ended() const { return driver_->ended(); }
int session::exit_code() const { return driver_->exit_code(); }

// The latest start asked for, even if it was refused.
std::string session::started_program() const {
  return log_->programs_started.empty() || log_->programs_started.back().empty()
             ? std::string()
             : log_->programs_started.back();
}

}  // namespace testing_support
