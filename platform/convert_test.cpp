/*
 * Checks the guarded conversions where they are most likely to differ: halves, values past the
 * limits, infinities and NaN. One table feeds the same inputs to the three rounding helpers; the
 * narrower conversions and single are checked value by value.
 */
#include "platform/convert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {
constexpr double not_a_number = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();
}  // namespace

TEST(conversions, rounding_helpers_round_as_named_and_saturate) {
  struct row {
    double v;
    long long even, away, floor;
  };
  // Expected results under the limits -1000 and 1000, so 1e300 comes out as 1000 and NaN as the
  // lower limit. At 2.5 the rules part: 2 to even, 3 away from zero, 2 for the floor.
  const row rows[] = {
      {0.5, 0, 1, 0},
      {1.5, 2, 2, 1},
      {2.5, 2, 3, 2},
      {-0.5, 0, -1, -1},
      {-1.5, -2, -2, -2},
      {2.4999, 2, 2, 2},
      {1e300, 1000, 1000, 1000},
      {-1e300, -1000, -1000, -1000},
      {infinity, 1000, 1000, 1000},
      {-infinity, -1000, -1000, -1000},
      {not_a_number, -1000, -1000, -1000},
  };
  for (const row& r : rows) {
    EXPECT_EQ(platform::round_half_even(r.v, -1000, 1000), r.even) << r.v;
    EXPECT_EQ(platform::round_half_away(r.v, -1000, 1000), r.away) << r.v;
    EXPECT_EQ(platform::floor_clamped(r.v, -1000, 1000), r.floor) << r.v;
  }
}

TEST(conversions, pixels_colours_and_16_bit_integers) {
  // The starting 7 shows that a NaN leaves the output untouched.
  int p = 7;
  EXPECT_FALSE(platform::to_pixel(not_a_number, p));
  EXPECT_EQ(p, 7);
  ASSERT_TRUE(platform::to_pixel(1e308, p));
  EXPECT_EQ(p, platform::pixel_limit);
  ASSERT_TRUE(platform::to_pixel(-infinity, p));
  EXPECT_EQ(p, -platform::pixel_limit);
  ASSERT_TRUE(platform::to_pixel(320.5, p));
  EXPECT_EQ(p, 320);
  EXPECT_EQ(platform::to_colour(99), 15);
  EXPECT_EQ(platform::to_colour(-3), 0);
  EXPECT_EQ(platform::to_colour(not_a_number), 0);
  EXPECT_EQ(platform::to_colour(4.5), 4);
  EXPECT_EQ(platform::to_int16(40000), 32767);
  EXPECT_EQ(platform::to_int16(-1e20), -32768);
  EXPECT_EQ(platform::to_int16(not_a_number), -32768);
  EXPECT_EQ(platform::to_int16(-2.5), -2);
}

TEST(conversions, single_rounds_like_a_store) {
  EXPECT_EQ(platform::single(0.1), 0.1f);
  EXPECT_EQ(platform::single(1e300), INFINITY);
  EXPECT_EQ(platform::single(-1e39), -INFINITY);
  // The last double below the bound 0x1.ffffffp127 must still round down to the largest float, not
  // to infinity.
  EXPECT_EQ(platform::single(0x1.fffffefffffffp127), 0x1.fffffep127f);
}
