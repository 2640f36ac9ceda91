#include "display/script/headless_runner.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "display/finish_signals.h"
#include "display/pictures/picture.h"
#include "display/pictures/recorder.h"
#include "display/script/script.h"
#include "display/script/script_file.h"
#include "display/window/program_process.h"
#include "platform/clock.h"
#include "platform/host/driver.h"
#include "platform/host/user_files.h"
#include "platform/keys.h"
#include "platform/screen_reading.h"

namespace display {

namespace {

using outcome = platform::driver::outcome;

bool write_text(const std::string& path, const std::string& text, std::string& error) {
  platform::file_error e;
  if (platform::write_user_file(path, text, true, e)) return true;
  error = e.message();
  return false;
}

}  // namespace

bool save_screen(const script_command& c, const platform::video_memory& vm, std::string& error) {
  const bool ok = [&] {
    if (c.what == script_command::kind::text)
      return write_text(c.file, platform::screen_text(vm), error);
    const picture screen = screen_picture(vm);
    return write_png(c.file, c.width == 0 ? screen : aspect_correct(screen, c.width), false, error);
  }();
  if (!ok) error = "line " + std::to_string(c.line) + ": " + error;
  return ok;
}

namespace {

class runner {
 public:
  runner(platform::video_memory& vm, program_process& program, std::string name)
      : vm_(vm),
        program_(program),
        name_(std::move(name)),
        driver_(vm, [this] { return still_there(); }),
        started_(std::chrono::steady_clock::now()) {}

  // Plays one command; false (with error) when the run must stop: also when a recording could
  // not be written on.
  bool play(const script_command& c, std::string& error) {
    const bool ok = play_command(c, error);
    if (const std::string failure = recorder_.take_failure(); ok && !failure.empty()) {
      error = "line " + std::to_string(c.line) + ": " + failure;
      return false;
    }
    return ok;
  }

  // The end of the script ends a recording; so does a signal, which says where it went.
  bool finish(std::string& error) {
    const std::string path = recorder_.recording() ? recorder_.path() : "";
    if (!recorder_.stop(now(), error)) return false;
    if (caught_signal() != 0 && !path.empty())
      std::printf("chaoslab: recording saved to %s\n", path.c_str());
    return true;
  }

  bool ended() const { return driver_.ended(); }
  // The program never set up its screen: not a program of the suite.
  bool foreign() const { return foreign_; }

 private:
  bool play_command(const script_command& c, std::string& error) {
    switch (c.what) {
      case script_command::kind::type:
        return type(c, error);
      case script_command::kind::idle:
        if (note(run_until_idle()) == outcome::not_idle)
          std::fprintf(stderr, "chaoslab: line %d: %s still runs after 60 s of its time\n", c.line,
                       running_name(vm_, name_).c_str());
        return true;
      case script_command::kind::wait:
        note(run_for(c.ms * 1000));
        return true;
      case script_command::kind::png:
      case script_command::kind::text:
        return save_screen(c, vm_, error);
      case script_command::kind::record:
        return located(c, recorder_.start(c.file, c.width, false, vm_, now(), error), error);
      case script_command::kind::stop:
        return located(c, recorder_.stop(now(), error), error);
      case script_command::kind::speed:
        vm_.pace_rate.store(c.rate, std::memory_order_relaxed);
        return true;
      case script_command::kind::click:
      case script_command::kind::double_click:
      case script_command::kind::wheel:
      case script_command::kind::press:
      case script_command::kind::release:
        for (const platform::mouse_event& e : script_mouse_events(c, pointer_))
          if (!mouse(c, e, error)) return false;
        return true;
      case script_command::kind::numbers:
        return numbers(c, error);
      case script_command::kind::pause:    // no one to wait for
      case script_command::kind::caption:  // no one to read it
        return true;
    }
    return true;
  }

  static bool located(const script_command& c, bool ok, std::string& error) {
    if (!ok) error = "line " + std::to_string(c.line) + ": " + error;
    return ok;
  }

  std::int64_t now() const { return vm_.virtual_time_us.load(); }

  // While a recording runs, the program runs a frame's time at a time, and the recorder looks at
  // the screen between.
  outcome run_until_idle() {
    if (!recorder_.recording()) return driver_.run_until_idle();
    const std::int64_t limit = now() + 60LL * 1000000;
    for (;;) {
      const outcome o = driver_.run_until_idle(recorder::frame_interval_us);
      recorder_.look(vm_, now());
      // A recording that failed stops the run at once.
      if (o != outcome::not_idle || now() >= limit || !recorder_.recording()) return o;
    }
  }

  outcome run_for(std::int64_t us) {
    if (!recorder_.recording()) return driver_.run_for(us);
    for (const std::int64_t until = now() + us; now() < until;) {
      const outcome o = driver_.run_for(std::min(until - now(), recorder::frame_interval_us));
      recorder_.look(vm_, now());
      if (o != outcome::time_passed || !recorder_.recording()) return o;
    }
    return outcome::time_passed;
  }

  // The program writes its table where it is told when it next hands control back, which a
  // grant of no time makes it do at once.
  bool numbers(const script_command& c, std::string& error) {
    const auto fail = [&](const std::string& why) {
      error = "line " + std::to_string(c.line) + ": " + why;
      return false;
    };
    if (driver_.ended()) return fail("no program runs to give its numbers for " + c.file);
    std::error_code e;
    const std::string path = std::filesystem::absolute(c.file, e).string();
    if (e || path.size() >= sizeof vm_.numbers_path)
      return fail("cannot write " + c.file + ": the path is too long");
    std::memcpy(vm_.numbers_path, path.c_str(), path.size() + 1);
    vm_.numbers_replace = 1;
    const std::uint32_t asked = vm_.numbers_asked.load(std::memory_order_relaxed) + 1;
    vm_.numbers_asked.store(asked, std::memory_order_release);
    note(driver_.run_for(0));
    if (vm_.numbers_answered.load(std::memory_order_acquire) != asked)
      return fail(running_name(vm_, name_) + " ended before it gave its numbers for " + c.file);
    if (vm_.numbers_written == 0) return fail(vm_.numbers_reply);
    if (vm_.numbers_dropped > 0)
      std::printf(
          "chaoslab: line %d: %s holds the newest %llu rows; %llu older rows were dropped\n",
          c.line, c.file.c_str(), static_cast<unsigned long long>(vm_.numbers_rows),
          static_cast<unsigned long long>(vm_.numbers_dropped));
    return true;
  }

  // A mouse event, as a window sends it: nothing when the program reads no mouse.
  bool mouse(const script_command& c, const platform::mouse_event& e, std::string& error) {
    if (platform::push_mouse(vm_, e) || driver_.ended()) return true;
    note(run_until_idle());  // the ring is full: what waits is read first
    if (driver_.ended() || platform::push_mouse(vm_, e)) return true;
    error = "line " + std::to_string(c.line) + ": " + running_name(vm_, name_) +
            " reads neither keys nor the mouse and the ring is full";
    return false;
  }

  bool type(const script_command& c, std::string& error) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(c.keys.data());
    for (std::size_t i = 0; i < c.keys.size();) {
      const std::uint32_t n = (bytes[i] == 0 && i + 1 < c.keys.size()) ? 2 : 1;
      if (platform::push_key(vm_, bytes + i, n)) {
        i += n;
        continue;
      }
      if (driver_.ended()) return true;  // no one is left to read them
      // The ring is full: the program reads what waits before more can be typed.
      note(run_until_idle());
      if (!driver_.ended() && platform::keys_waiting(vm_) + n > platform::key_ring_size) {
        error = "line " + std::to_string(c.line) + ": " + running_name(vm_, name_) +
                " reads no keys and " + std::to_string(platform::key_ring_size) + " are waiting";
        return false;
      }
    }
    return true;
  }

  // Asked while the driver waits for the program: false once it has ended, or when it has not
  // set up its screen after a long while (then it never will, and the run would wait forever).
  bool still_there() {
    if (!program_.alive() || caught_signal() != 0) return false;
    if (!attached_) {
      attached_ = vm_.window_title[0] != '\0';
      if (!attached_ && std::chrono::steady_clock::now() - started_ > attach_limit) {
        std::fprintf(
            stderr,
            "chaoslab: %s does not use the chaoslab screen; it is not a program of the suite\n",
            name_.c_str());
        foreign_ = true;
        program_.kill_all();
        return false;
      }
    }
    return true;
  }

  outcome note(outcome o) {
    if (o == outcome::lost && program_.crashed())
      std::fprintf(stderr, "chaoslab: %s %s\n", running_name(vm_, name_).c_str(),
                   program_.crash_reason().c_str());
    return o;
  }

  platform::video_memory& vm_;
  program_process& program_;
  std::string name_;
  platform::driver driver_;
  std::chrono::steady_clock::time_point started_;
  recorder recorder_;
  bool attached_ = false, foreign_ = false;
  // Where the pointer is: the last click or press, the middle of the screen before any.
  script_pointer pointer_;
  static constexpr std::chrono::seconds attach_limit{10};
};

}  // namespace

int run_headless(const headless_options& options) {
  std::vector<script_command> commands;
  std::string error;
  if (!read_script(options.script, options.output, commands, error)) {
    std::fprintf(stderr, "chaoslab: %s\n", error.c_str());
    return bad_script_exit;
  }
  const auto path = program_path(options.program, error);
  if (!path) {
    std::fprintf(stderr, "chaoslab: %s\n", error.c_str());
    return bad_script_exit;
  }

  shared_screen screen;
  if (!screen.create(error)) {
    std::fprintf(stderr, "chaoslab: %s\n", error.c_str());
    return cannot_start_exit;
  }
  platform::video_memory& vm = screen.memory();
  vm.graphics_available = options.no_graphics ? 0 : 1;
  vm.pace_rate.store(options.speed, std::memory_order_relaxed);
  platform::driver::prepare(vm, platform::virtual_start_us);

  program_process program;
  if (!program.start(*path, screen, error, options.arguments)) {
    std::fprintf(stderr, "chaoslab: %s\n", error.c_str());
    return cannot_start_exit;
  }
  runner run(vm, program, shown(base_name(*path)));
  for (const script_command& c : commands) {
    if (caught_signal() != 0) break;
    if (!run.play(c, error)) {
      std::fprintf(stderr, "chaoslab: %s\n", error.c_str());
      program.kill_all();
      return bad_script_exit;
    }
  }
  if (!run.finish(error)) {
    std::fprintf(stderr, "chaoslab: %s\n", error.c_str());
    program.kill_all();
    return bad_script_exit;
  }
  if (run.foreign()) return cannot_start_exit;
  if (!run.ended() || caught_signal() != 0) {
    program.kill_all();
    return 0;
  }
  program.wait();
  const int code = program.exit_code();
  program.kill_all();  // whatever it left running in its group
  return code;
}

}  // namespace display
