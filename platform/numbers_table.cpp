#include "platform/numbers_table.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace platform {

namespace {

// The text of a value into buffer (64 bytes); its length.
std::size_t put_number(char* buffer, double value, numbers_kind kind) {
  const auto put = [buffer](std::string_view text) {
    text.copy(buffer, text.size());
    return text.size();
  };
  if (std::isnan(value)) return put("nan");
  if (std::isinf(value)) return put(value > 0 ? "inf" : "-inf");
  char* const end = buffer + 64;
  if (kind == numbers_kind::whole && std::abs(value) < 9.007199254740992e15)
    return static_cast<std::size_t>(std::to_chars(buffer, end, static_cast<long long>(value)).ptr -
                                    buffer);
  const int digits = kind == numbers_kind::single ? 9 : 17;
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
  // Locale-free and several times faster than printf, which a million rows need.
  return static_cast<std::size_t>(
      std::to_chars(buffer, end, value, std::chars_format::general, digits).ptr - buffer);
#else
  // The page's library has no to_chars for reals; printf's decimal sign is the locale's, so
  // whatever stands between the digits becomes a point.
  const int n = std::snprintf(buffer, 64, "%.*g", digits, value);
  const auto length = static_cast<std::size_t>(std::clamp(n, 0, 63));
  std::replace(buffer, buffer + length, ',', '.');
  return length;
#endif
}

}  // namespace

void numbers_table::set_columns(std::initializer_list<numbers_column> columns) {
  const bool same = std::equal(columns.begin(), columns.end(), columns_.begin(), columns_.end(),
                               [](const numbers_column& a, const numbers_column& b) {
                                 return a.name == b.name && a.kind == b.kind;
                               });
  if (same) return;
  columns_.assign(columns.begin(), columns.end());
  values_.clear();
  rows_ = first_ = dropped_ = 0;
}

void numbers_table::add_row(std::initializer_list<double> values) {
  const std::size_t width = columns_.size();
  if (width == 0) return;
  std::size_t at = 0;
  if (rows_ < capacity) {
    at = values_.size();
    values_.resize(at + width, NAN);
    ++rows_;
  } else {
    // Full: the oldest row gives its place to the newest.
    at = static_cast<std::size_t>(first_) * width;
    first_ = (first_ + 1) % capacity;
    ++dropped_;
    std::fill_n(values_.begin() + static_cast<std::ptrdiff_t>(at), width, NAN);
  }
  std::copy_n(values.begin(), std::min(width, values.size()),
              values_.begin() + static_cast<std::ptrdiff_t>(at));
}

std::string numbers_table::csv() const {
  std::string out;
  const std::size_t width = columns_.size();
  out.reserve(static_cast<std::size_t>(rows_) * width * 20 + 64);
  for (std::size_t i = 0; i < width; ++i) {
    if (i > 0) out += ',';
    out += csv_field(columns_[i].name);
  }
  out += "\r\n";
  char buffer[64];
  for (std::uint64_t r = 0; r < rows_; ++r) {
    const auto row = static_cast<std::size_t>((first_ + r) % capacity);
    const double* v = values_.data() + row * width;
    for (std::size_t i = 0; i < width; ++i) {
      if (i > 0) out += ',';
      out.append(buffer, put_number(buffer, v[i], columns_[i].kind));
    }
    out += "\r\n";
  }
  return out;
}

std::string csv_field(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

std::string numbers_text(double value, numbers_kind kind) {
  char buffer[64];
  return {buffer, put_number(buffer, value, kind)};
}

}  // namespace platform
