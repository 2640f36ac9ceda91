// The numbers table of machine.h, and its answer to the display that asks for it.
#include <chrono>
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
  const bool kept = numbers_.has_columns();
  vm_.numbers_written = kept ? 1 : 0;
  vm_.numbers_error = 0;
  vm_.numbers_rows = kept ? numbers_.rows() : 0;
  vm_.numbers_dropped = kept ? numbers_.dropped() : 0;
  std::snprintf(vm_.numbers_reply, sizeof vm_.numbers_reply, "%s",
                kept ? "" : (module_ + " keeps no numbers").c_str());
  if (!kept) {
    vm_.numbers_answered.store(asked, std::memory_order_release);
    wake_all(vm_.numbers_answered);
    return;
  }
  // The program waits while the page takes the parts, so that they are one table, as a file
  // written natively is.
  const std::uint64_t parts = numbers_.csv_parts();
  for (std::uint64_t p = 0; p < parts; ++p) {
    std::string().swap(numbers_text_);  // the part before goes first: one at a time
    numbers_text_ = numbers_.csv_part(p);
    vm_.numbers_text_address = reinterpret_cast<std::uintptr_t>(numbers_text_.data());
    vm_.numbers_text_size = numbers_text_.size();
    vm_.numbers_last = p + 1 == parts ? 1 : 0;
    // The answer before the part's number, which the page reads first: a new part it sees is
    // always of the answer it sees.
    if (p == 0) vm_.numbers_answered.store(asked, std::memory_order_release);
    const std::uint32_t part = vm_.numbers_part.load(std::memory_order_relaxed) + 1;
    vm_.numbers_part.store(part, std::memory_order_release);
    wake_all(vm_.numbers_answered);
    if (!numbers_part_taken(part)) break;
  }
  vm_.numbers_text_address = vm_.numbers_text_size = 0;
  std::string().swap(numbers_text_);
}

bool machine::numbers_part_taken(std::uint32_t part) {
  // Longer than the page waits for a part: a page that gave up lets later parts go at once.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (;;) {
    const std::uint32_t taken = vm_.numbers_taken.load(std::memory_order_acquire);
    if (taken == part) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    // In the page's main build this wait is the page's turn, where it looks and takes the part.
    wait_on(vm_.numbers_taken, taken, 50000);
  }
}

}  // namespace platform
