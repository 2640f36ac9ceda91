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
  const std::uint32_t answered = vm_.numbers_answered.load(std::memory_order_relaxed);
  if (!numbers_text_.empty() && vm_.numbers_taken.load(std::memory_order_acquire) == answered) {
    // The page has its copy: the text goes.
    vm_.numbers_text_address = vm_.numbers_text_size = 0;
    std::string().swap(numbers_text_);
  }
  if (asked == answered) return;
  if (vm_.numbers_in_memory != 0) {
    keep_numbers(asked);
    return;
  }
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

void machine::keep_numbers(std::uint32_t asked) {
  std::string().swap(numbers_text_);  // an earlier text the page never took
  const bool kept = numbers_.has_columns();
  if (kept) numbers_text_ = numbers_.csv();
  vm_.numbers_text_address = kept ? reinterpret_cast<std::uintptr_t>(numbers_text_.data()) : 0;
  vm_.numbers_text_size = numbers_text_.size();
  vm_.numbers_written = kept ? 1 : 0;
  vm_.numbers_error = 0;
  vm_.numbers_rows = kept ? numbers_.rows() : 0;
  vm_.numbers_dropped = kept ? numbers_.dropped() : 0;
  std::snprintf(vm_.numbers_reply, sizeof vm_.numbers_reply, "%s",
                kept ? "" : (module_ + " keeps no numbers").c_str());
  vm_.numbers_answered.store(asked, std::memory_order_release);
  wake_all(vm_.numbers_answered);
}

}  // namespace platform
