#include "display/headless.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include "display/child.h"
#include "display/picture.h"
#include "display/script.h"
#include "platform/clock.h"
#include "platform/driver.h"
#include "platform/keys.h"
#include "platform/screen_reading.h"

namespace display {

namespace {

using outcome = platform::driver::outcome;

bool read_file(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream all;
  all << in.rdbuf();
  text = all.str();
  return !in.bad();
}

bool write_text(const std::string& path, const std::string& text, std::string& error) {
  const std::string temporary = path + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out || !(out << text) || !out.flush()) {
      error = "cannot write " + path;
      std::remove(temporary.c_str());
      return false;
    }
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    error = "cannot write " + path;
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

class runner {
 public:
  runner(platform::video_memory& vm, program_process& program, std::string name)
      : vm_(vm),
        program_(program),
        name_(std::move(name)),
        driver_(vm, [this] { return still_there(); }),
        started_(std::chrono::steady_clock::now()) {}

  // Plays one command; false (with error) when the run must stop.
  bool play(const script_command& c, std::string& error) {
    switch (c.what) {
      case script_command::kind::type:
        return type(c, error);
      case script_command::kind::idle:
        if (note(driver_.run_until_idle()) == outcome::not_idle)
          std::fprintf(stderr, "chaoslab: line %d: %s still runs after 60 s of its time\n", c.line,
                       running_name(vm_, name_).c_str());
        return true;
      case script_command::kind::wait:
        note(driver_.run_for(c.ms * 1000));
        return true;
      case script_command::kind::png: {
        const picture screen = screen_picture(vm_);
        const picture shot = c.width == 0 ? screen : aspect_correct(screen, c.width);
        return located(c, write_png(c.file, shot, false, error), error);
      }
      case script_command::kind::text:
        return located(c, write_text(c.file, platform::screen_text(vm_), error), error);
      case script_command::kind::speed:
        vm_.pace_rate.store(c.rate, std::memory_order_relaxed);
        return true;
      case script_command::kind::click:
      case script_command::kind::double_click:
        pointer_x_ = c.x;
        pointer_y_ = c.y;
        return mouse(
            c,
            {c.what == script_command::kind::click ? platform::mouse_event::kind::click
                                                   : platform::mouse_event::kind::double_click,
             c.x, c.y, 1, 0},
            error);
      case script_command::kind::wheel:
        return mouse(c, {platform::mouse_event::kind::wheel, pointer_x_, pointer_y_, 0, c.steps},
                     error);
    }
    return true;
  }

  bool ended() const { return driver_.ended(); }
  // The program never set up its screen: not a program of the suite.
  bool foreign() const { return foreign_; }

 private:
  static bool located(const script_command& c, bool ok, std::string& error) {
    if (!ok) error = "line " + std::to_string(c.line) + ": " + error;
    return ok;
  }

  // A mouse event, as a window sends it: nothing when the program reads no mouse.
  bool mouse(const script_command& c, const platform::mouse_event& e, std::string& error) {
    if (platform::push_mouse(vm_, e) || driver_.ended()) return true;
    note(driver_.run_until_idle());  // the ring is full: what waits is read first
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
      note(driver_.run_until_idle());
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
    if (!program_.alive()) return false;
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
  bool attached_ = false, foreign_ = false;
  // Where the pointer is: the last click, the middle of the screen before any.
  int pointer_x_ = platform::screen_width / 2, pointer_y_ = platform::screen_height / 2;
  static constexpr std::chrono::seconds attach_limit{10};
};

}  // namespace

int run_headless(const headless_options& options) {
  std::string text;
  if (!read_file(options.script, text)) {
    std::fprintf(stderr, "chaoslab: cannot read the script %s\n", options.script.c_str());
    return bad_script_exit;
  }
  std::vector<script_command> commands;
  std::string error;
  if (!parse_script(text, commands, error)) {
    std::fprintf(stderr, "chaoslab: %s: %s\n", options.script.c_str(), error.c_str());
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
  runner run(vm, program, base_name(*path));
  for (const script_command& c : commands) {
    if (!run.play(c, error)) {
      std::fprintf(stderr, "chaoslab: %s\n", error.c_str());
      program.kill_all();
      return bad_script_exit;
    }
  }
  if (run.foreign()) return cannot_start_exit;
  if (!run.ended()) {
    program.kill_all();
    return 0;
  }
  program.wait();
  const int code = program.exit_code();
  program.kill_all();  // whatever it left running in its group
  return code;
}

}  // namespace display
