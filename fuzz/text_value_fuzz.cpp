// Arbitrary bytes as typed text: the conversions never fail, and answers keep their promises.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fuzz/check.h"
#include "platform/numbers.h"

using fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view typed(reinterpret_cast<const char*>(data), size);

  float value = platform::text_value(typed);
  check(std::isfinite(value));

  platform::number_answer number = platform::accept_number(typed);
  check(std::isfinite(number.value));
  if (number.redo) {
    check(number.value == 0.0f);
  } else {
    // An accepted answer is the whole number text_value reads from it.
    check(number.value == value);
  }

  platform::line_answer line = platform::accept_line(typed);
  check(line.text.empty() || line.text.front() != ' ');
  check(line.text.find(',') == std::string::npos);
  check(typed.find(line.text) != std::string_view::npos);
  std::size_t comma = typed.find(',');
  check(line.redo == (comma != std::string_view::npos && comma + 1 < typed.size()));
  std::size_t start = typed.find_first_not_of(' ');
  std::string_view rest =
      start == std::string_view::npos ? std::string_view() : typed.substr(start);
  check(line.text == rest.substr(0, rest.find(',')));
  return 0;
}
