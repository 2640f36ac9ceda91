#include "display/script/lesson_player.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "display/script/headless_runner.h"
#include "display/script/numbers_request.h"
#include "display/window/program_process.h"
#include "platform/keys.h"

namespace display {

lesson_player::lesson_player(platform::video_memory& vm, std::vector<script_command> commands)
    : vm_(vm), core_(vm, *this, std::move(commands)) {}

std::int64_t lesson_player::play(std::int64_t now_us) {
  recorder_.look(vm_, now_us);
  if (const std::string failure = recorder_.take_failure(); !failure.empty())
    core_.say(fault(failure));
  const std::int64_t when = core_.play(now_us);
  return recorder_.recording() ? std::min(when, now_us + recorder::frame_interval_us) : when;
}

void lesson_player::speed(std::uint32_t rate) {
  vm_.pace_rate.store(rate, std::memory_order_relaxed);
}

std::string lesson_player::save(const script_command& c) {
  std::string error;
  if (c.what == script_command::kind::numbers) return save_numbers(c);
  return save_screen(c, vm_, error) ? "saved " + c.file : fault(error);
}

std::string lesson_player::save_numbers(const script_command& c) {
  // As the runner writes it: over a file of the lesson's there, by the program itself.
  std::error_code e;
  const std::string path = std::filesystem::absolute(c.file, e).string();
  std::string error;
  const std::string program = running_name(vm_, "the program");
  if (e || !ask_numbers(
               vm_, path, true, numbers_wait_us, [] { return false; }, program, error))
    return fault("line " + std::to_string(c.line) + ": " +
                 (e ? "cannot write " + c.file + ": " + e.message() : error));
  std::string said = "saved " + c.file;
  if (vm_.numbers_dropped > 0)
    said += " (the newest " + std::to_string(vm_.numbers_rows) + " rows; " +
            std::to_string(vm_.numbers_dropped) + " older ones dropped)";
  return said;
}

std::string lesson_player::record(const script_command& c, std::int64_t now_us) {
  std::string error;
  if (recorder_.start(c.file, c.width, false, vm_, now_us, error)) return "recording to " + c.file;
  return fault("line " + std::to_string(c.line) + ": " + error);
}

std::string lesson_player::stop_recording(std::int64_t now_us) {
  if (!recorder_.recording()) return "";
  std::string error;
  const std::string file = recorder_.path();
  return recorder_.stop(now_us, error) ? "recording saved to " + file : fault(error);
}

std::string lesson_player::end_recording(std::int64_t now_us) {
  core_.say(stop_recording(now_us));
  return core_.take_message();
}

std::string lesson_player::fault(const std::string& error) {
  std::fprintf(stderr, "chaoslab: %s\n", error.c_str());
  return error;
}

}  // namespace display
