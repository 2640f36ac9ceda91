// The numbers table of machine.h, and its answer to the display that asks for it.
#include <cstdio>
#include <cstring>

#include "platform/machine.h"

namespace platform {

void machine::numbers_columns(std::initializer_list<numbers_column> columns) {
  numbers_.set_columns(columns);
}

void machine::serve_numbers() {
  const std::uint32_t asked = vm_.numbers_asked.load(std::memory_order_acquire);
  if (asked == vm_.numbers_answered.load(std::memory_order_relaxed)) return;
  std::string why;
  const std::string path(vm_.numbers_path, strnlen(vm_.numbers_path, sizeof vm_.numbers_path));
  bool written = false;
  int error_number = 0;
  if (!numbers_.has_columns())
    why = module_ + " keeps no numbers";
  else
    written =
        host_.write_numbers_file(path, numbers_.csv(), vm_.numbers_replace != 0, why, error_number);
  vm_.numbers_written = written ? 1 : 0;
  vm_.numbers_error = written ? 0 : error_number;
  vm_.numbers_rows = written ? numbers_.rows() : 0;
  vm_.numbers_dropped = written ? numbers_.dropped() : 0;
  std::snprintf(vm_.numbers_reply, sizeof vm_.numbers_reply, "%s", why.c_str());
  vm_.numbers_answered.store(asked, std::memory_order_release);
  wake_all(vm_.numbers_answered);
}

}  // namespace platform
