// An arbitrary picture format with a few values taken from the input: printing never fails and
// the output stays within what the format and the values can produce. The values also go through
// the standard form, which must read back as (nearly) the same number.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/check.h"
#include "platform/numbers.h"

using fuzz::check;

namespace {

// Takes bytes from the front of the input; missing bytes read as zero.
struct reader {
  const std::uint8_t* data;
  std::size_t size;
  std::uint8_t byte() {
    if (size == 0) return 0;
    --size;
    return *data++;
  }
  template <typename value>
  value take() {
    unsigned char bytes[sizeof(value)] = {};
    for (auto& b : bytes) b = byte();
    value v;
    std::memcpy(&v, bytes, sizeof v);
    return v;
  }
};

void check_standard_form(const std::string& text) {
  check(text.size() >= 2);
  check(text.front() == ' ' || text.front() == '-');
  check(text.back() == ' ');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  reader in{data, size};
  std::size_t count = in.byte() % 8;
  std::vector<platform::format_value> values;
  for (std::size_t i = 0; i < count; ++i) {
    switch (in.byte() % 4) {
      case 0: {
        auto v = in.take<long long>();
        check_standard_form(platform::standard_form(v));
        values.emplace_back(v);
        break;
      }
      case 1: {
        auto v = in.take<float>();
        std::string text = platform::standard_form(v);
        check_standard_form(text);
        check(text.size() <= 15);
        if (std::isfinite(v)) {
          float back = platform::text_value(text);
          check(std::fabs(back - v) <= 1e-6f * std::fabs(v) + 1e-44f);
        }
        values.emplace_back(v);
        break;
      }
      case 2: {
        auto v = in.take<double>();
        std::string text = platform::standard_form(v);
        check_standard_form(text);
        check(text.size() <= 25);
        values.emplace_back(v);
        break;
      }
      default: {
        std::size_t length = in.byte() % 16;
        std::string text;
        for (std::size_t j = 0; j < length; ++j) text += static_cast<char>(in.byte());
        values.emplace_back(text);
        break;
      }
    }
  }
  std::string_view format(reinterpret_cast<const char*>(in.data), in.size);
  std::string out = platform::picture_form(format, values);

  // Each pass over the format prints its literal text at most once, and each value fills one
  // field, no wider than the field or its full form (at most 309 digits, sign, "%" and point)
  // plus the decimals, which come from the format too.
  std::size_t passes = values.size() + 1;
  std::size_t bound = passes * format.size() + values.size() * (format.size() + 320);
  check(out.size() <= bound);
  if (format.find('#') == std::string_view::npos && format.find('\\') == std::string_view::npos) {
    check(out == format);
  }
  return 0;
}
