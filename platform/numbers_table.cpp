#include "platform/numbers_table.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace platform {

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
  out.reserve(static_cast<std::size_t>(rows_) * width * 12 + 64);
  for (std::size_t i = 0; i < width; ++i) {
    if (i > 0) out += ',';
    out += csv_field(columns_[i].name);
  }
  out += "\r\n";
  for (std::uint64_t r = 0; r < rows_; ++r) {
    const auto row = static_cast<std::size_t>((first_ + r) % capacity);
    const double* v = values_.data() + row * width;
    for (std::size_t i = 0; i < width; ++i) {
      if (i > 0) out += ',';
      out += numbers_text(v[i], columns_[i].kind);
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
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  char buffer[64];
  if (kind == numbers_kind::whole && std::abs(value) < 9.007199254740992e15) {
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(value));
    return {buffer, r.ptr};
  }
  // The page's library has no to_chars for reals; printf's decimal sign is the locale's, so
  // whatever stands between the digits becomes a point.
  const int n =
      std::snprintf(buffer, sizeof buffer, "%.*g", kind == numbers_kind::single ? 9 : 17, value);
  std::string text(buffer, static_cast<std::size_t>(std::max(n, 0)));
  for (char& c : text)
    if (c == ',') c = '.';
  return text;
}

}  // namespace platform
