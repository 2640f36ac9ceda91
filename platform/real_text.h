#pragma once
// Reals to decimal text and back, exactly: through the standard library's floating-point
// to_chars and from_chars where it has them, else through the C library's printf and strtof,
// which are exact too (the browser edition's library lacks the former). Both paths are kept
// compiled, so a test can hold them to the same results.

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace platform {

// The value in scientific notation with `precision` digits after the point ("1.25e+00").
inline std::to_chars_result scientific_by_printf(char* first, char* last, double value,
                                                 int precision) {
  // Measured, then written into a text of our own, so a destination that is too small is never
  // written at all (and never cut short).
  const int n = std::snprintf(nullptr, 0, "%.*e", precision, value);
  if (n < 0 || n > last - first) return {last, std::errc::value_too_large};
  std::string text(static_cast<std::size_t>(n) + 1, '\0');
  std::snprintf(text.data(), text.size(), "%.*e", precision, value);
  std::memcpy(first, text.data(), static_cast<std::size_t>(n));
  return {first + n, std::errc()};
}

template <typename real>
std::to_chars_result scientific_text(char* first, char* last, real value, int precision) {
#if defined(__cpp_lib_to_chars)
  return std::to_chars(first, last, value, std::chars_format::scientific, precision);
#else
  return scientific_by_printf(first, last, static_cast<double>(value), precision);
#endif
}

// The float nearest a decimal text (digits, an optional point and exponent); out of range for a
// value beyond the float's range either way. A subnormal result is a result, as from_chars has
// it, though strtof reports it as a range error.
inline std::errc float_by_strtof(const std::string& text, float& value) {
  errno = 0;
  char* end = nullptr;
  const float v = std::strtof(text.c_str(), &end);
  if (end == text.c_str()) return std::errc::invalid_argument;
  if (errno == ERANGE && (v == 0 || std::isinf(v))) return std::errc::result_out_of_range;
  value = v;
  return std::errc();
}

inline std::errc float_from_text(const std::string& text, float& value) {
#if defined(__cpp_lib_to_chars)
  return std::from_chars(text.data(), text.data() + text.size(), value).ec;
#else
  return float_by_strtof(text, value);
#endif
}

}  // namespace platform
