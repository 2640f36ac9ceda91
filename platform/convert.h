#pragma once
// Guarded conversions from reals to whole numbers and to single precision. NaN, infinities and
// values too large for the target never reach a C++ cast (that would be undefined behaviour):
// they saturate or clip.

#include <cmath>
#include <cstdint>
#include <limits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {

// Rounds a result formed in double to single precision, as storing it in a variable of the text
// programs does. Past the float range it gives an infinity of that sign, where a plain cast would
// be undefined.
inline float single(double value) {
  // From half an ulp above the largest float on, rounding to nearest gives an infinity.
  constexpr double overflow = 0x1.ffffffp127;
  if (std::isnan(value)) return std::numeric_limits<float>::quiet_NaN();
  if (value >= overflow) return std::numeric_limits<float>::infinity();
  if (value <= -overflow) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);
}

// Nearest whole number, halves to the even neighbour (the text programs' rounding), clamped to
// [lo, hi]; NaN gives lo.
inline long long round_half_even(double v, long long lo, long long hi) {
  if (std::isnan(v)) return lo;
  if (v <= static_cast<double>(lo)) return lo;
  if (v >= static_cast<double>(hi)) return hi;
  if (std::fabs(v) < 4503599627370496.0) {
    // Adding and taking away 1.5 x 2^52 rounds to a whole number in the default rounding mode,
    // which is to even; much faster than a call to nearbyint.
    constexpr double shift = 6755399441055744.0;
    const double r = (v + shift) - shift;
    return static_cast<long long>(r);
  }
  return static_cast<long long>(v);  // already whole
}

// Nearest whole number, halves away from zero (the drawing programs' rounding), clamped.
inline long long round_half_away(double v, long long lo, long long hi) {
  if (std::isnan(v)) return lo;
  if (v <= static_cast<double>(lo)) return lo;
  if (v >= static_cast<double>(hi)) return hi;
  return static_cast<long long>(std::round(v));
}

// The whole part towards minus infinity, clamped.
inline long long floor_clamped(double v, long long lo, long long hi) {
  if (std::isnan(v)) return lo;
  if (v <= static_cast<double>(lo)) return lo;
  if (v >= static_cast<double>(hi)) return hi;
  return static_cast<long long>(std::floor(v));
}

// Pixel coordinates: far outside the screen is as good as just outside it, and stays clipped.
inline constexpr long long pixel_limit = 1 << 20;
// A coordinate as a whole pixel, halves to even; nullopt-like flag for NaN (nothing is drawn).
inline bool to_pixel(double v, int& out) {
  if (std::isnan(v)) return false;
  out = static_cast<int>(round_half_even(v, -pixel_limit, pixel_limit));
  return true;
}

// The nearest whole number, halves to even, for a value that is almost always small: one
// instruction where the processor has it. NaN and anything from 2^31 on (either sign) give
// round_small_failed, which the caller sends the guarded way (round_half_even and a clamp).
inline constexpr int round_small_failed = std::numeric_limits<int>::min();
inline int round_small(double v) {
#if defined(__SSE2__)
  // The conversion rounds as the rounding mode says, which is to even; out of range it gives
  // the "integer indefinite" value, INT_MIN.
  return _mm_cvtsd_si32(_mm_set_sd(v));
#else
  if (!(std::fabs(v) < 2147483647.0)) return round_small_failed;
  return static_cast<int>(round_half_even(v, -2147483647LL, 2147483647LL));
#endif
}

// A colour index: halves to even, above 15 is 15, below 0 is 0.
inline int to_colour(double v) { return static_cast<int>(round_half_even(v, 0, 15)); }

// A text row or column, or a size in cells (halves to even).
inline int to_cell(double v) { return static_cast<int>(round_half_even(v, -1000, 1000)); }

// A 16-bit signed integer (saturating).
inline std::int16_t to_int16(double v) {
  return static_cast<std::int16_t>(round_half_even(v, std::numeric_limits<std::int16_t>::min(),
                                                   std::numeric_limits<std::int16_t>::max()));
}

}  // namespace platform
