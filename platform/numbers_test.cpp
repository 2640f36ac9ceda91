/*
 * Checks the printed forms of numbers and the reading of typed text, through the public functions
 * alone. Most tests are tables: a loop feeds each row to one function and compares the exact
 * result, spaces included, and a failing row names its input while the others still run. Two
 * rounding rules meet here and must be kept apart: printing rounds decimal halves away from zero,
 * while reading text into a float sends a tie to the even neighbour. The tests share no changing
 * state, so their order does not matter.
 */
#include "platform/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace platform {
namespace {

using namespace std::string_literals;

// Reading text into a float stops at this value, with the sign of the input, where a plain
// conversion would give infinity.
constexpr float largest_float = std::numeric_limits<float>::max();

struct float_case {
  float value;
  const char* printed;
};

// With trailing zeros stripped, n digits and exponent e print in fixed notation when |e| and n + e
// are both at most 7. So .0000001 (digit 1, e = -7) stays fixed, .00000012 (digits 12, e = -8)
// becomes 1.2E-07, and 1e7 (n + e = 8) becomes 1E+07. The half is 2^-11, exactly 48828125 x
// 10^-11: its eighth digit is a 5, so 4882812 goes up to 4882813.
TEST(StandardForm, SingleRoundsToSevenDigitsAndChoosesNotation) {
  const float_case cases[] = {
      {0.5f, " .5 "},
      {-2.0f, "-2 "},
      {0.0f, " 0 "},
      {-0.0f, " 0 "},
      {3.999f, " 3.999 "},
      {0.001f, " .001 "},
      {0.8f, " .8 "},
      {0.1f, " .1 "},
      {123.45678f, " 123.4568 "},
      {-123.45678f, "-123.4568 "},
      {3.5699999f, " 3.57 "},  // the float nearest 3.57 lies below it
      {3.5099999f, " 3.51 "},
      {2.2999999f, " 2.3 "},
      {0.7994555f, " .7994555 "},
      {3.2f, " 3.2 "},
      {100.0f, " 100 "},
      // Where fixed notation ends.
      {1234567.0f, " 1234567 "},
      {9999999.0f, " 9999999 "},
      {1e6f, " 1000000 "},
      {1e7f, " 1E+07 "},
      {12345678.0f, " 1.234568E+07 "},
      {-12345678.0f, "-1.234568E+07 "},
      {99999999.0f, " 1E+08 "},  // rounding carries into a new digit
      {0.0000005f, " .0000005 "},
      {0.0000001f, " .0000001 "},
      {0.00000012f, " 1.2E-07 "},
      {5e-8f, " 5E-08 "},
      {0.1234567f, " .1234567 "},
      {0.01234567f, " 1.234567E-02 "},
      {0.0001f, " .0001 "},
      // An exact half at the eighth digit rounds away from zero.
      {0.00048828125f, " 4.882813E-04 "},
      {16777215.0f, " 1.677722E+07 "},
      // The ends of the range.
      {largest_float, " 3.402823E+38 "},
      {std::numeric_limits<float>::denorm_min(), " 1.401298E-45 "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(standard_form(c.value), c.printed) << "value " << c.value;
  }
}

// The float just below 0.6f is about .59999996; its eighth digit is a 6, so seven digits carry up
// to .6000000. The printed form therefore does not always identify the float it came from.
TEST(StandardForm, NeighbouringFloatsThatPrintAlike) {
  EXPECT_EQ(standard_form(0.6f), " .6 ");
  EXPECT_EQ(standard_form(std::nextafter(0.6f, 0.0f)), " .6 ");
}

// The same rule with 16 in place of 7: 1e15 has n + e = 16 and stays fixed, 1e16 has 17 and
// changes notation. On the small side 1e-16 is the last power of ten in fixed form.
TEST(StandardForm, DoubleUsesSixteenDigitsAndLetterD) {
  const struct {
    double value;
    const char* printed;
  } cases[] = {
      {0.1, " .1 "},
      {1.0 / 3.0, " .3333333333333333 "},
      {-2.5, "-2.5 "},
      {1e15, " 1000000000000000 "},
      {1e16, " 1D+16 "},
      {1e17, " 1D+17 "},
      {12345678901234567.0, " 1.234567890123457D+16 "},
      {1e-16, " .0000000000000001 "},
      {1e-17, " 1D-17 "},
      {1e308, " 1D+308 "},
      {0.0, " 0 "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(standard_form(c.value), c.printed) << "value " << c.value;
  }
}

TEST(StandardForm, WholeNumbersPrintAllDigits) {
  EXPECT_EQ(standard_form(0LL), " 0 ");
  EXPECT_EQ(standard_form(100LL), " 100 ");
  EXPECT_EQ(standard_form(-2LL), "-2 ");
  EXPECT_EQ(standard_form(123456789012LL), " 123456789012 ");
  // The lowest value has no positive counterpart in long long, so a version that negated first and
  // then printed the digits would overflow here.
  EXPECT_EQ(standard_form(std::numeric_limits<long long>::min()), "-9223372036854775808 ");
}

TEST(StandardForm, NonFiniteValuesPrintAsWords) {
  constexpr float inf = std::numeric_limits<float>::infinity();
  EXPECT_EQ(standard_form(std::numeric_limits<float>::quiet_NaN()), " NaN ");
  EXPECT_EQ(standard_form(inf), " Inf ");
  // The minus takes the place of the leading space, as it does for ordinary numbers.
  EXPECT_EQ(standard_form(-inf), "-Inf ");
  EXPECT_EQ(standard_form(-std::numeric_limits<double>::infinity()), "-Inf ");
}

// The suffix of a literal selects the alternative of format_value and with it the path through
// append_field: LL enters exactly, f is first rounded to 7 digits, a plain real to 16, and s is
// text. Changing a suffix changes what a row tests.
struct picture_case {
  const char* format;
  std::vector<format_value> values;
  std::string printed;
};

void expect_pictures(const std::vector<picture_case>& cases) {
  for (const auto& c : cases) {
    // A failure is reported at this line for every table, so the format in the message is what
    // leads back to the row.
    EXPECT_EQ(picture_form(c.format, c.values), c.printed) << "format \"" << c.format << "\"";
  }
}

// Only the places before the point decide whether a number fits: 123 in "#.##" needs three and has
// one, so it prints in full after "%". A field that starts with its point has no place for a
// leading 0, which is why 0 in ".##" gives ".00".
TEST(PictureForm, NumericFields) {
  expect_pictures({
      {"#.##", {1.5f}, "1.50"},
      {"#.##", {0.5f}, "0.50"},
      {"#.##", {123LL}, "%123.00"},
      {".####", {0.5f}, ".5000"},
      {"##", {100LL}, "%100"},
      {"##", {100.0f}, "%100"},
      {"##", {7LL}, " 7"},
      {"##", {0LL}, " 0"},
      {".##", {0.0f}, ".00"},
      {"#.##", {0.0f}, "0.00"},
      {"#####", {42LL}, "   42"},
      {"###.#", {-12.25f}, "-12.3"},
      {"#.##", {5LL}, "5.00"},
      {"x=##!", {3LL}, "x= 3!"},
  });
}

// The minus is counted before the optional 0. For -0.5, "#.##" has its single place taken by the
// sign and gives "-.50", "##.##" has room for both, and ".##" has no place even for the sign, so
// "%" appears.
TEST(PictureForm, SignTakesAPosition) {
  expect_pictures({
      {"##", {-5LL}, "-5"},
      {"#", {-5LL}, "%-5"},
      {"#.##", {-0.5f}, "-.50"},  // no room for the 0
      {"##.##", {-0.5f}, "-0.50"},
      {".##", {-0.5f}, "%-.50"},
      {"##", {-0.4f}, " 0"},  // a value that rounds to zero has no sign
      {"#", {std::numeric_limits<long long>::min()}, "%-9223372036854775808"},
  });
}

// For 0.5 and 0.4 in "#" no digit is kept, and round_to_decimals decides on the first digit alone:
// 5 becomes 1, 4 becomes zero. 9.996 keeps three digits, 999, which carry to 10.00 and outgrow the
// single place.
TEST(PictureForm, RoundsHalvesAwayFromZero) {
  expect_pictures({
      {"#.##", {0.125f}, "0.13"},
      {"##.##", {-0.125f}, "-0.13"},
      {"#", {2.5f}, "3"},
      {"##", {-2.5f}, "-3"},
      {"#", {0.5f}, "1"},
      {"#", {0.4f}, "0"},
      {"#.##", {9.996f}, "%10.00"},  // rounding makes it too wide
      {"#.##", {0.005}, "0.01"},     // the double nearest 0.005 lies above it
  });
}

// Two roundings follow each other: to 7 significant digits, then to the places of the field.
// 123456789.0f is really 123456792, becomes 1234568 x 10^2 and prints as 123456800. Leaving out
// the first step would bring binary noise into the long fields.
TEST(PictureForm, FloatEntersAsItsSevenDigitValue) {
  expect_pictures({
      {".########", {0.8f}, ".80000000"},  // not .80000001, the exact binary value
      {".#######", {0.7994555f}, ".7994555"},
      {".#######", {0.5130445f}, ".5130445"},
      {"#.##", {3.5099999f}, "3.51"},
      {"#.##", {2.2999999f}, "2.30"},
      {"#.##", {3.5699999f}, "3.57"},
      {"#.#######", {3.5099999f}, "3.5100000"},
      {"##########", {123456789.0f}, " 123456800"},
      {".#######", {0.6f}, ".6000000"},
      {".#######", {std::nextafter(0.6f, 0.0f)}, ".6000000"},
      {"#.###############", {0.8}, "0.800000000000000"},
      {".####################", {0.1}, ".10000000000000000000"},
  });
}

TEST(PictureForm, TextFields) {
  expect_pictures({
      {"\\ \\", {"x's"s}, "x's"},
      {"\\\\", {"="s}, "= "},
      {"\\  \\|", {"ab"s}, "ab  |"},
      {"\\  \\|", {"abcdef"s}, "abcd|"},
      {"\\ \\|", {""s}, "   |"},
      {"a\\b##", {5LL}, "a\\b 5"},  // a backslash without a closing one is text
      {"\\ x\\ \\", {"yz"s}, "\\ xyz "},
  });
}

// Neighbouring fields need no separator: "###" is followed at once by a two-wide text field and
// then by a numeric one. In the second row 100 outgrows "##", and all that follows moves right
// instead of being cut.
TEST(PictureForm, MixedFieldsAsTheProgramsUseThem) {
  expect_pictures({
      {"###\\\\.########", {1LL, "="s, 0.8f}, "  1= .80000000"},
      {".####### ##\\ \\", {0.5f, 100LL, "x's"s}, ".5000000 %100x's"},
      {".####### ##\\ \\", {0.7994555f, 44.0f, "x's"s}, ".7994555 44x's"},
  });
}

TEST(PictureForm, TraceLineIsSeventyNineWide) {
  const char* trace =
      "\\  \\ ##   \\  \\ ##   \\   \\###    \\ \\ ##.######   \\ \\ ##.######   \\    \\ ##.#####";
  std::vector<format_value> values = {"row="s, 3LL,    "col="s, 12LL, "loop="s,  7LL,
                                      "xz= "s, -1.25f, "yz="s,  0.0f, "hyp^2="s, 2.5f};
  std::string line = picture_form(trace, values);
  EXPECT_EQ(line,
            "row=  3   col= 12   loop=  7    xz= -1.250000   yz=  0.000000   hyp^2=  2.50000");
  EXPECT_EQ(line.size(), 79u);
  values.back() = 123.5f;
  // Index 70 is the space before the last field, which is 8 wide and ends the 79 columns. 123.5
  // needs three places where "##.#####" has two, so the field grows to 10 characters.
  EXPECT_EQ(picture_form(trace, values).substr(70), " %123.50000");
}

// Values are checked before each field and again at the end of a pass. That second check is why
// "<#>" with three values ends in "<3>" with no further "<". A format without fields has to return
// early, since a pass over it would use up no value and the loop would not end.
TEST(PictureForm, ValuesAndFieldsRunOut) {
  expect_pictures({
      {"A## B## C", {1LL}, "A 1 B"},  // literal text before the next field is printed
      {"x=##", {}, "x="},
      {"<#>", {1LL, 2LL, 3LL}, "<1><2><3>"},  // the format starts again
      {"a# b#;", {1LL, 2LL, 3LL}, "a1 b2;a3 b"},
      {"hello", {1LL, 2LL}, "hello"},  // no field: printed once
      {"", {1LL}, ""},
  });
}

// These characters add no width and do not alter the number: "+" before "##" leaves 5
// right-aligned in two places, with the plus standing in front.
TEST(PictureForm, UnsupportedElementsAreText) {
  expect_pictures({
      {"+##", {5LL}, "+ 5"},
      {"$$##", {5LL}, "$$ 5"},
      {"**#", {5LL}, "**5"},
      {"#^^^^", {5LL}, "5^^^^"},
      {"##,", {5LL}, " 5,"},
      {"##.", {5LL}, " 5."},  // a point without "#" after it is text
  });
}

// The kind of field sets how a mismatch is cut. 12345 in a two-wide text field becomes "12" with
// no "%", because there it is treated as text; the mark for overflow belongs to numeric fields.
TEST(PictureForm, WrongKindOfValueStillFillsTheField) {
  expect_pictures({
      {"##|", {"abc"s}, "ab|"},
      {"###|", {"a"s}, "a  |"},
      {"\\  \\|", {3.5f}, "3.5 |"},
      {"\\ \\|", {-12LL}, "-12|"},
      {"\\\\|", {12345LL}, "12|"},
      {"\\     \\|", {0.1}, ".1     |"},
  });
}

// Words are measured against the whole field, point and decimals included, unlike numbers: "##.##"
// is 5 wide, so "-Inf" gets one space in front.
TEST(PictureForm, NonFiniteValues) {
  constexpr float inf = std::numeric_limits<float>::infinity();
  expect_pictures({
      {"###", {std::numeric_limits<float>::quiet_NaN()}, "NaN"},
      {"##", {inf}, "%Inf"},
      {"##.##", {-inf}, " -Inf"},
      {"#.##", {std::numeric_limits<double>::infinity()}, " Inf"},
  });
}

// Past the significant digits only zeros may follow: 3402823 and 32 zeros for the float. For 1e308
// the size is the "%", 309 digits, and ".00".
TEST(PictureForm, HugeValuesPrintInFull) {
  EXPECT_EQ(picture_form("#", std::vector<format_value>{largest_float}),
            "%340282300000000000000000000000000000000");
  std::string wide = picture_form("#.##", std::vector<format_value>{1e308});
  EXPECT_EQ(wide.size(), 1 + 309 + 3u);
  EXPECT_EQ(wide.substr(0, 18), "%10000000000000000");
}

struct text_case {
  std::string text;
  float value;
};

// Scanning keeps the longest valid beginning and ignores the rest, so "1.2.3" gives 1.2. A text
// without a number gives the same 0 as "0" does; text_value has no way to report the difference.
TEST(TextValue, LongestLeadingNumber) {
  const std::vector<text_case> cases = {
      {"", 0.0f},
      {"abc", 0.0f},
      {"2.5abc", 2.5f},
      {"  3", 3.0f},
      {" -3.5e2", -350.0f},
      {"+4", 4.0f},
      {"1e3", 1000.0f},
      {"1E+2", 100.0f},
      {"25E-1", 2.5f},
      {"1D2", 100.0f},
      {"1d-1", 0.1f},
      {"1E", 1.0f},  // an exponent letter without digits is not part of the number
      {"1E+", 1.0f},
      {"2EX", 2.0f},
      {".5", 0.5f},
      {"5.", 5.0f},
      {"-.5", -0.5f},
      {".", 0.0f},
      {"-", 0.0f},
      {"- 5", 0.0f},
      {"1 2", 1.0f},
      {"1.2.3", 1.2f},
      {"\t5", 0.0f},  // only spaces are skipped
      {"3.57", 3.57f},
      {"0.7994555", 0.7994555f},
      {"-0", 0.0f},
      {"007", 7.0f},
      {"16777217", 16777216.0f},  // a tie between floats goes to the even one
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text_value(c.text), c.value) << "text \"" << c.text << "\"";
  }
}

// Several stages are covered. The exponent stops growing at a limit, so 29 nines cannot overflow
// it; powers of ten far outside the range are settled without conversion; 3.4028236e38 and 1e39 do
// reach the conversion, and its overflow is turned into the largest float.
TEST(TextValue, OutOfRangeStaysFinite) {
  const std::vector<text_case> cases = {
      {"1E999999999999", largest_float},
      {"-1E999999999999", -largest_float},
      {"1E99999999999999999999999999999", largest_float},
      {"3.4028236e38", largest_float},  // would round to infinity
      {"1e39", largest_float},
      {"1e-999", 0.0f},
      {"-1e-999999999999", 0.0f},
      {"1e-46", 0.0f},
      {"1.4e-45", std::numeric_limits<float>::denorm_min()},
      {"3.4028234e38", largest_float},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text_value(c.text), c.value) << "text \"" << c.text << "\"";
  }
}

TEST(TextValue, LongDigitStringsRoundCorrectly) {
  // Neither part is in float range alone: 10^-1000 times 10^1000 must cancel to 1. The leading
  // zeros are skipped and do not use up the limit on kept digits.
  EXPECT_EQ(text_value("0." + std::string(999, '0') + "1e1000"), 1.0f);
  EXPECT_EQ(text_value(std::string(300, '1') + "e-299"), 1.11111111111111111111f);
  EXPECT_EQ(text_value(std::string(100000, '9')), largest_float);
  // Digits far beyond the first hundreds still decide a tie.
  EXPECT_EQ(text_value("16777217." + std::string(300, '0') + "1"), 16777218.0f);
  // 16777217 lies halfway between two floats. Here the digits cut off are all zero, so no extra
  // digit is added, the tie stands and goes to the even 16777216; the row above has a 1 far out,
  // which tips it upwards.
  EXPECT_EQ(text_value("16777217" + std::string(300, '0') + "e-300"), 16777216.0f);
}

// Only the first comma counts: the answer is a redo when anything at all follows it. The text
// before it is returned even then, so a caller has to look at redo before using text.
TEST(AcceptLine, SpacesAndCommas) {
  const struct {
    std::string typed;
    std::string text;
    bool redo;
  } cases[] = {
      {"", "", false},
      {"hello", "hello", false},
      {"   hello", "hello", false},
      {"hello  ", "hello  ", false},
      {"a b", "a b", false},
      {"abc,", "abc", false},  // a comma alone at the end is dropped
      {",", "", false},
      {"a,b", "a", true},
      {"abc, ", "abc", true},  // even a space after the comma asks again
      {" ,x", "", true},
      {"1,2", "1", true},
  };
  for (const auto& c : cases) {
    line_answer answer = accept_line(c.typed);
    EXPECT_EQ(answer.text, c.text) << "typed \"" << c.typed << "\"";
    EXPECT_EQ(answer.redo, c.redo) << "typed \"" << c.typed << "\"";
  }
}

// Here the whole line has to be used up. "1E" reads as 1 in text_value, but the leftover "E" makes
// it a redo. A number out of range is still a number: "1E999" is accepted as the largest float.
TEST(AcceptNumber, OneNumberAndNothingElse) {
  const struct {
    std::string typed;
    float value;
    bool redo;
  } cases[] = {
      {"2.5", 2.5f, false},  {"", 0.0f, false},      {"    ", 0.0f, false},
      {"  3", 3.0f, false},  {"3  ", 3.0f, false},   {" -1.5E1 ", -15.0f, false},
      {"-.5", -0.5f, false}, {"3.2", 3.2f, false},   {"1E999", largest_float, false},
      {"2x", 0.0f, true},    {"2.5abc", 0.0f, true}, {"1,2", 0.0f, true},
      {"1,", 0.0f, true},    {"abc", 0.0f, true},    {"-", 0.0f, true},
      {".", 0.0f, true},     {"1E", 0.0f, true},     {"1 2", 0.0f, true},
  };
  for (const auto& c : cases) {
    number_answer answer = accept_number(c.typed);
    EXPECT_EQ(answer.value, c.value) << "typed \"" << c.typed << "\"";
    EXPECT_EQ(answer.redo, c.redo) << "typed \"" << c.typed << "\"";
  }
}

// The grammar is checked by the same scan as for floats before strtod sees the text; strtod by
// itself would accept "0x10", "inf" and "nan". "1D-1" works because the D is replaced by E first.
TEST(AcceptReal, TheSameAnswersInDoublePrecision) {
  const struct {
    std::string typed;
    double value;
    bool redo;
  } cases[] = {
      {"-0.7436438870371587", -0.7436438870371587, false},
      {" 3.98E-13 ", 3.98e-13, false},
      {"1D-1", 0.1, false},
      {"", 0.0, false},
      {"+.5", 0.5, false},
      {"1,2", 0.0, true},
      {"0x10", 0.0, true},
      {"1E", 0.0, true},
      {"inf", 0.0, true},
      {"nan", 0.0, true},
  };
  for (const auto& c : cases) {
    const real_answer answer = accept_real(c.typed);
    EXPECT_EQ(answer.value, c.value) << "typed \"" << c.typed << "\"";
    EXPECT_EQ(answer.redo, c.redo) << "typed \"" << c.typed << "\"";
  }
  // Unlike accept_number, which stops at the largest float, the double version lets the overflow
  // through as infinity, so callers have to expect it.
  EXPECT_TRUE(std::isinf(accept_real("1E999").value));
}

}  // namespace
}  // namespace platform
