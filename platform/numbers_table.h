#pragma once
// The numbers behind a picture: a table of named columns that a program fills as it computes,
// kept beside the video memory's screen so that the display (the window, the runner) can ask for
// it as CSV. Private to the machine; a program reaches it through machine::numbers_columns and
// machine::numbers_row.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// How a column's values are written: whole numbers, or reals at the precision they were
// computed in (9 significant digits for single, 17 for double).
enum class numbers_kind : std::uint8_t { whole, single, real };

struct numbers_column {
  std::string name;  // with its unit where there is one: "t (s)"
  numbers_kind kind = numbers_kind::real;
};

class numbers_table {
 public:
  // The newest rows a table keeps; older ones are dropped and counted.
  static constexpr std::uint64_t capacity = 1000000;
  // Rows are kept in chunks of this many, each one allocation, taken as the rows come.
  static constexpr std::uint64_t chunk_rows = 8192;
  // Rows made into text in one piece of work, natively one core's.
  static constexpr std::uint64_t csv_block_rows = 65536;

  // Starts a table of these columns; the same columns again keep the rows there.
  void set_columns(std::initializer_list<numbers_column> columns);
  // One row, a value for each column (missing ones are NaN, extra ones left out).
  void add_row(std::initializer_list<double> values);

  bool has_columns() const { return !columns_.empty(); }
  std::uint64_t rows() const { return rows_; }
  std::uint64_t dropped() const { return dropped_; }
  // The table as RFC 4180 CSV in UTF-8: the header row, then the rows kept, oldest first, each
  // ending in CR LF.
  std::string csv() const;
  // The same text in parts of at most csv_block_rows rows, for a reader that takes one at a time
  // (the page, whose fixed memory holds the rows and one part of their text, never all of it):
  // part 0 holds the header row; there is at least one part.
  std::uint64_t csv_parts() const {
    return rows_ == 0 ? 1 : (rows_ + csv_block_rows - 1) / csv_block_rows;
  }
  std::string csv_part(std::uint64_t part) const;
  // The most bytes csv() can take, from the columns' kinds and the rows kept.
  std::size_t csv_bound() const;
  // The bytes the rows take now (the chunks allocated).
  std::size_t bytes_kept() const { return chunks_.size() * chunk_rows * row_bytes_; }

 private:
  // A row is packed: each column at its kind's type (int64, float, double) at its offset.
  std::vector<numbers_column> columns_;
  std::vector<std::size_t> offsets_;
  std::size_t row_bytes_ = 0;
  std::vector<std::unique_ptr<std::byte[]>> chunks_;  // a ring of capacity rows once full
  std::uint64_t rows_ = 0, first_ = 0, dropped_ = 0;

  std::string header() const;
  std::size_t row_bound() const;  // the most bytes a row's text takes
  // The text of the rows first..last-1 (oldest first) from at, which has room for their
  // row_bound() each and 64 bytes more; its end.
  char* put_rows(char* at, std::uint64_t first, std::uint64_t last) const;
  std::byte* row_at(std::uint64_t place) const {
    return chunks_[static_cast<std::size_t>(place / chunk_rows)].get() +
           static_cast<std::size_t>(place % chunk_rows) * row_bytes_;
  }
};

// A field as CSV writes it: quoted (quotes doubled) when it holds a comma, a quote or a line end.
std::string csv_field(std::string_view text);
// A value as a column of that kind writes it, with "." whatever the locale; NaN and infinities
// as "nan", "inf" and "-inf".
std::string numbers_text(double value, numbers_kind kind);

}  // namespace platform
