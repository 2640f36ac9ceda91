// The two paths from reals to decimal text and back give the same results: the standard
// library's, and the C library's that the browser edition takes.

#include "platform/real_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// Builds a spread of values: twelve chosen edge cases first, then random bit patterns taken as
// reals. Drawing patterns rather than numbers reaches all magnitudes, subnormals included. bits
// must be an unsigned integer as wide as real, since sizeof value bytes are copied out of it.
template <typename real, typename bits>
std::vector<real> sample_reals(std::size_t count) {
  std::vector<real> values = {real(0),
                              real(1),
                              real(-1),
                              real(0.1),
                              real(0.5),
                              real(2.5),
                              real(1e-7),
                              real(123456.5),
                              std::numeric_limits<real>::max(),
                              std::numeric_limits<real>::min(),
                              std::numeric_limits<real>::denorm_min(),
                              std::numeric_limits<real>::epsilon()};
  // The fixed seed gives the same samples on every run, so a failure can be repeated.
  std::mt19937_64 random(20240611);
  while (values.size() < count) {
    // For a float the cast keeps the low 32 bits of the 64-bit draw.
    const auto pattern = static_cast<bits>(random());
    real value;
    std::memcpy(&value, &pattern, sizeof value);
    // Infinities and NaNs are dropped because they have no decimal digits to compare; a dropped
    // draw doesn't count, so the loop still reaches count.
    if (std::isfinite(value)) values.push_back(value);
  }
  return values;
}

template <typename real>
void expect_same_scientific(real value, int precision) {
  // The longest text, a negative double at precision 780, takes 788 characters: sign, digit,
  // point, 780 digits and an exponent such as e+308.
  char standard[1024], by_printf[1024];
  const auto a = std::to_chars(standard, standard + sizeof standard, value,
                               std::chars_format::scientific, precision);
  // Widening a float to double is exact, so both paths start from the same value.
  const auto b = platform::scientific_by_printf(by_printf, by_printf + sizeof by_printf,
                                                static_cast<double>(value), precision);
  // Both codes are checked before the texts, which mean nothing after a failure. A failed ASSERT
  // leaves only this helper, so the caller's loops go on.
  ASSERT_EQ(a.ec, std::errc());
  ASSERT_EQ(b.ec, std::errc());
  ASSERT_EQ(std::string(standard, a.ptr), std::string(by_printf, b.ptr))
      << "precision " << precision;
}

TEST(real_text, printf_writes_the_exact_digits_that_to_chars_writes) {
  // Every float's exact value fits 120 digits and every double's 780, as numbers.cpp asks; fewer
  // digits round the same way too.
  for (float f : sample_reals<float, std::uint32_t>(3000))
    for (int precision : {0, 6, 7, 8, 120}) expect_same_scientific(f, precision);
  for (double d : sample_reals<double, std::uint64_t>(1000))
    for (int precision : {15, 16, 17, 780}) expect_same_scientific(d, precision);
}

TEST(real_text, too_small_a_buffer_is_an_error_not_a_cut) {
  char buffer[8];
  // 1.5 with 20 digits needs 26 characters ("1.", 20 digits, "e+00") and the buffer has 8.
  EXPECT_EQ(platform::scientific_by_printf(buffer, buffer + sizeof buffer, 1.5, 20).ec,
            std::errc::value_too_large);
}

TEST(real_text, strtof_reads_the_float_that_from_chars_reads) {
  // The list straddles the float's limits: 3.4028235e38 rounds to the largest float while
  // 3.40282357e38 is already past the halfway point and out of range; 8e-46 rounds up to the
  // smallest subnormal while 7e-46 rounds to zero, also out of range.
  std::vector<std::string> texts = {"0",
                                    "1",
                                    "0.1",
                                    "1e-7",
                                    "3.4028235e38",
                                    "3.40282357e38",
                                    "3.4028236e38",
                                    "1e39",
                                    "1.17549435e-38",
                                    "1e-38",
                                    "1e-40",
                                    "1e-45",
                                    "8e-46",
                                    "7e-46",
                                    "1e-50",
                                    "123456789012345678901234567890"};
  // Decimal forms of many floats, at every length from 1 to 12 digits: halfway cases and all.
  for (float f : sample_reals<float, std::uint32_t>(2000)) {
    char buffer[64];
    // digits counts those after the point, so 0 to 11 gives 1 to 12 significant ones. Rounding can
    // leave the range: the largest float at digits 3 is "3.403e+38", which both paths must refuse.
    for (int digits = 0; digits < 12; ++digits) {
      const int n = std::snprintf(buffer, sizeof buffer, "%.*e", digits, static_cast<double>(f));
      texts.emplace_back(buffer, static_cast<std::size_t>(n));
    }
  }
  for (const std::string& text : texts) {
    float standard = -7, by_strtof = -7;
    const auto a = std::from_chars(text.data(), text.data() + text.size(), standard).ec;
    const auto b = platform::float_by_strtof(text, by_strtof);
    ASSERT_EQ(a, b) << text;
    // The values are compared only on success, as a refused text stores none.
    if (a == std::errc()) {
      ASSERT_EQ(standard, by_strtof) << text;
    }
  }
}

}  // namespace
