#include "platform/numbers_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace platform {
namespace {

TEST(numbers_table, writes_a_header_and_rows_at_the_precision_computed) {
  numbers_table t;
  t.set_columns({{"n", numbers_kind::whole},
                 {"x, single", numbers_kind::single},
                 {"say \"y\"", numbers_kind::real}});
  t.add_row({1, static_cast<double>(0.1F), 0.1});
  t.add_row({-2, static_cast<double>(1.0F / 3.0F), NAN});
  t.add_row({3});
  t.add_row({NAN, 1e30, -2.2250738585072014e-308});
  const std::string csv = t.csv();
  EXPECT_EQ(csv,
            "n,\"x, single\",\"say \"\"y\"\"\"\r\n"
            "1,0.100000001,0.10000000000000001\r\n"
            "-2,0.333333343,nan\r\n"
            "3,nan,nan\r\n"
            "nan,1.00000002e+30,-2.2250738585072014e-308\r\n");
  EXPECT_LE(csv.size(), t.csv_bound());
}

TEST(numbers_table, same_columns_keep_the_rows_and_other_columns_start_anew) {
  numbers_table t;
  t.set_columns({{"a", numbers_kind::whole}});
  t.add_row({1});
  t.set_columns({{"a", numbers_kind::whole}});
  EXPECT_EQ(t.rows(), 1U);
  t.set_columns({{"b", numbers_kind::whole}});
  EXPECT_EQ(t.rows(), 0U);
  EXPECT_EQ(t.csv(), "b\r\n");
}

TEST(numbers_table, keeps_the_newest_rows_and_counts_the_dropped) {
  numbers_table t;
  t.set_columns({{"i", numbers_kind::whole}});
  for (std::uint64_t i = 0; i < numbers_table::capacity + 3; ++i)
    t.add_row({static_cast<double>(i)});
  EXPECT_EQ(t.rows(), numbers_table::capacity);
  EXPECT_EQ(t.dropped(), 3U);
  const std::string csv = t.csv();
  EXPECT_EQ(csv.substr(0, 6), "i\r\n3\r\n");
  EXPECT_EQ(csv.substr(csv.size() - std::to_string(numbers_table::capacity + 2).size() - 2),
            std::to_string(numbers_table::capacity + 2) + "\r\n");
}

// The parts a reader takes one at a time are the whole text, for a table that has wrapped around
// its ring, one of a part and a row, and one with no rows.
TEST(numbers_table, parts_joined_are_the_whole_text) {
  for (const std::uint64_t rows : {numbers_table::capacity + 5, numbers_table::csv_block_rows + 1,
                                   numbers_table::csv_block_rows, std::uint64_t{0}}) {
    numbers_table t;
    t.set_columns({{"i", numbers_kind::whole}, {"x", numbers_kind::real}});
    for (std::uint64_t i = 0; i < rows; ++i)
      t.add_row({static_cast<double>(i), static_cast<double>(i) / 3});
    const std::uint64_t parts = t.csv_parts();
    EXPECT_EQ(parts, std::max<std::uint64_t>(1, (t.rows() + numbers_table::csv_block_rows - 1) /
                                                    numbers_table::csv_block_rows))
        << rows;
    std::string joined;
    for (std::uint64_t p = 0; p < parts; ++p) {
      const std::string part = t.csv_part(p);
      EXPECT_FALSE(part.empty()) << rows << " rows, part " << p;
      joined += part;
    }
    EXPECT_EQ(joined, t.csv()) << rows;
  }
}

TEST(numbers_table, takes_memory_as_rows_come) {
  numbers_table t;
  t.set_columns(
      {{"x", numbers_kind::real}, {"n", numbers_kind::whole}, {"f", numbers_kind::single}});
  EXPECT_EQ(t.bytes_kept(), 0U);
  t.add_row({1, 2, 3});
  EXPECT_EQ(t.bytes_kept(), numbers_table::chunk_rows * 24);
  for (std::uint64_t i = 0; i < numbers_table::chunk_rows; ++i) t.add_row({0.5, -7, 0.25});
  EXPECT_EQ(t.bytes_kept(), 2 * numbers_table::chunk_rows * 24);
  EXPECT_EQ(t.csv().substr(0, 25), "x,n,f\r\n1,2,3\r\n0.5,-7,0.25");
  t.set_columns({{"y", numbers_kind::real}});
  EXPECT_EQ(t.bytes_kept(), 0U);
}

}  // namespace
}  // namespace platform
