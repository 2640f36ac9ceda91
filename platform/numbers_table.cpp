#include "platform/numbers_table.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "platform/row_pool.h"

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

std::size_t value_size(numbers_kind kind) {
  switch (kind) {
    case numbers_kind::whole:
      return sizeof(std::int64_t);
    case numbers_kind::single:
      return sizeof(float);
    case numbers_kind::real:
      break;
  }
  return sizeof(double);
}

// The longest text of a value of the kind: "-9.2233720368547758e+18" (a whole number past 2^53
// is written as a real), "-1.17549435e-38", "-2.2250738585072014e-308".
std::size_t longest_text(numbers_kind kind) {
  switch (kind) {
    case numbers_kind::whole:
      return 23;
    case numbers_kind::single:
      return 15;
    case numbers_kind::real:
      break;
  }
  return 24;
}

void store(std::byte* at, numbers_kind kind, double value) {
  switch (kind) {
    case numbers_kind::whole: {
      // NaN and what no int64 holds are kept as the smallest int64, written as "nan".
      const std::int64_t n = std::abs(value) < 9.2e18 ? static_cast<std::int64_t>(value)
                                                      : std::numeric_limits<std::int64_t>::min();
      std::memcpy(at, &n, sizeof n);
      return;
    }
    case numbers_kind::single: {
      const auto f = static_cast<float>(value);
      std::memcpy(at, &f, sizeof f);
      return;
    }
    case numbers_kind::real:
      break;
  }
  std::memcpy(at, &value, sizeof value);
}

double load(const std::byte* at, numbers_kind kind) {
  switch (kind) {
    case numbers_kind::whole: {
      std::int64_t n = 0;
      std::memcpy(&n, at, sizeof n);
      return n == std::numeric_limits<std::int64_t>::min() ? NAN : static_cast<double>(n);
    }
    case numbers_kind::single: {
      float f = 0;
      std::memcpy(&f, at, sizeof f);
      return f;
    }
    case numbers_kind::real:
      break;
  }
  double d = 0;
  std::memcpy(&d, at, sizeof d);
  return d;
}

}  // namespace

void numbers_table::set_columns(std::initializer_list<numbers_column> columns) {
  const bool same = std::equal(columns.begin(), columns.end(), columns_.begin(), columns_.end(),
                               [](const numbers_column& a, const numbers_column& b) {
                                 return a.name == b.name && a.kind == b.kind;
                               });
  if (same) return;
  columns_.assign(columns.begin(), columns.end());
  offsets_.clear();
  row_bytes_ = 0;
  // Reals first, then whole numbers, then singles: each value at its own alignment.
  offsets_.resize(columns_.size());
  for (const numbers_kind kind : {numbers_kind::real, numbers_kind::whole, numbers_kind::single})
    for (std::size_t i = 0; i < columns_.size(); ++i)
      if (columns_[i].kind == kind) {
        offsets_[i] = row_bytes_;
        row_bytes_ += value_size(kind);
      }
  row_bytes_ = (row_bytes_ + alignof(double) - 1) / alignof(double) * alignof(double);
  chunks_.clear();
  chunks_.shrink_to_fit();
  rows_ = first_ = dropped_ = 0;
}

void numbers_table::add_row(std::initializer_list<double> values) {
  const std::size_t width = columns_.size();
  if (width == 0) return;
  std::uint64_t place = 0;
  if (rows_ < capacity) {
    place = rows_;
    if (place % chunk_rows == 0) {
      // A chunk of plain bytes: no value is read before it is written.
      chunks_.emplace_back(new std::byte[static_cast<std::size_t>(chunk_rows) * row_bytes_]);
    }
    ++rows_;
  } else {
    // Full: the oldest row gives its place to the newest.
    place = first_;
    first_ = (first_ + 1) % capacity;
    ++dropped_;
  }
  std::byte* const row = row_at(place);
  const double* v = values.begin();
  for (std::size_t i = 0; i < width; ++i)
    store(row + offsets_[i], columns_[i].kind, i < values.size() ? v[i] : NAN);
}

std::size_t numbers_table::row_bound() const {
  std::size_t row = 1;
  for (const numbers_column& c : columns_) row += longest_text(c.kind) + 1;
  return row;
}

std::size_t numbers_table::csv_bound() const {
  std::size_t header = 2;
  for (const numbers_column& c : columns_) header += 2 * c.name.size() + 3;
  return header + static_cast<std::size_t>(rows_) * row_bound();
}

std::string numbers_table::header() const {
  std::string out;
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    if (i > 0) out += ',';
    out += csv_field(columns_[i].name);
  }
  out += "\r\n";
  return out;
}

char* numbers_table::put_rows(char* at, std::uint64_t first, std::uint64_t last) const {
  const std::size_t width = columns_.size();
  for (std::uint64_t r = first; r < last; ++r) {
    const std::byte* const row = row_at((first_ + r) % capacity);
    for (std::size_t i = 0; i < width; ++i) {
      const numbers_kind kind = columns_[i].kind;
      at += put_number(at, load(row + offsets_[i], kind), kind);
      *at++ = ',';
    }
    if (width > 0) --at;
    *at++ = '\r';
    *at++ = '\n';
  }
  return at;
}

std::string numbers_table::csv() const {
  std::string out = header();
  if (rows_ == 0) return out;
  // The rows in blocks, each written through a pointer into its own room of the longest text:
  // natively on every core, in the page in turn. Each block then moves down behind the one
  // before, so the text is never copied whole nor grown.
  const std::size_t start = out.size();
  const int blocks = static_cast<int>(csv_parts());
  const std::size_t block_bound = row_bound() * csv_block_rows;
  // (A block's last value's converter may use the whole of its 64-byte buffer.)
  out.resize(start + static_cast<std::size_t>(blocks) * block_bound + 64);
  std::vector<std::size_t> lengths(static_cast<std::size_t>(blocks));
  row_pool pool;
  pool.start(blocks, [&](int b, const std::atomic<bool>&) {
    char* const room = out.data() + start + static_cast<std::size_t>(b) * block_bound;
    const std::uint64_t first = static_cast<std::uint64_t>(b) * csv_block_rows;
    lengths[static_cast<std::size_t>(b)] = static_cast<std::size_t>(
        put_rows(room, first, std::min(rows_, first + csv_block_rows)) - room);
  });
  std::size_t end = start;
  for (int b = 0; b < blocks; ++b) {
    pool.wait_for(b);
    const std::size_t length = lengths[static_cast<std::size_t>(b)];
    std::memmove(out.data() + end, out.data() + start + static_cast<std::size_t>(b) * block_bound,
                 length);
    end += length;
  }
  out.resize(end);
  return out;
}

std::string numbers_table::csv_part(std::uint64_t part) const {
  std::string out = part == 0 ? header() : std::string();
  const std::uint64_t first = part * csv_block_rows;
  if (first >= rows_) return out;
  const std::uint64_t last = std::min(rows_, first + csv_block_rows);
  const std::size_t start = out.size();
  out.resize(start + static_cast<std::size_t>(last - first) * row_bound() + 64);
  out.resize(static_cast<std::size_t>(put_rows(out.data() + start, first, last) - out.data()));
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
