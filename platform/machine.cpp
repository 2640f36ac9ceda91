// The machine itself: its construction and the pace its screen operations keep. The operations
// live in one file per section of machine.h: machine_text.cpp, machine_input.cpp,
// machine_keys.cpp, machine_graphics.cpp, machine_drawing.cpp and machine_starts.cpp.
#include "platform/machine.h"

#include <cstdio>

#include "platform/keys.h"
#include "platform/machine_state.h"

namespace platform {

// One counting step of an idle loop lasts a microsecond. The counting loops were tuned by their
// authors for a slow machine; at this length the chaos game's speed 1 (1000 steps a point) plots a
// thousand points a second and fills its triangle visibly fast, speed 9 plots about a hundred and
// is visibly slow, and the default speed 3 shows a recognisable figure within a few seconds.
const std::int64_t idle_step_ns = 1000;

std::string_view message_of(start_error e) {
  switch (e) {
    case start_error::none:
      return "";
    case start_error::file_not_found:
      return "File not found";
    case start_error::path_access:
      return "Path/File access error";
    case start_error::too_many_files:
      return "Too many files";
    case start_error::bad_file_name:
      return "Bad file name";
    case start_error::out_of_memory:
      return "Out of memory";
    case start_error::illegal_function_call:
      return "Illegal function call";
  }
  return "Illegal function call";
}

machine::machine(video_memory& vm, clock& clk, host& h, std::string module,
                 std::string command_line)
    : vm_(vm),
      clock_(clk),
      batch_changes_(clk.batches_changes()),
      changes_(vm.change_counter.load(std::memory_order_relaxed)),
      published_(changes_),
      polled_(changes_),
      host_(h),
      module_(std::move(module)),
      command_line_(std::move(command_line)),
      s_(std::make_unique<state>()) {
  std::snprintf(vm_.window_title, sizeof vm_.window_title, "%s", module_.c_str());
  // A program starts with the cursor shown, whatever the one before it left; the screen itself
  // stays until the program draws its own, so nothing flashes between programs.
  vm_.cursor_visible = 1;
  // Nor does the mouse pass to a program that has not asked for it.
  vm_.mouse_wanted.store(0, std::memory_order_release);
  clock_.set_request_server([this] { serve_numbers(); });
  changed();
}

machine::~machine() {
  publish_changes();
  clock_.set_request_server({});
  // A CSV the page has not taken goes with the program.
  vm_.numbers_text_address = vm_.numbers_text_size = 0;
}

void machine::wait_for_pace() {
  const std::uint32_t rate = vm_.pace_rate.load(std::memory_order_relaxed);
  // A key waiting to be read lets the drawing run at full speed to where the program reads it, so
  // a key (Esc above all) is taken as soon as it would be at full speed.
  if (rate == 0 || s_->pending_scan >= 0 || keys_waiting(vm_) > 0) return;
  const std::int64_t wait = s_->pace.wait_before_operation(rate, clock_.now_us());
  if (wait <= 0) return;
  publish_changes();
  clock_.sleep_us(wait, true);
}

}  // namespace platform
