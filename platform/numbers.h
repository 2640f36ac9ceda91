#pragma once
// How numbers look on the text screen and what a typed line means: the standard printed form of a
// number, picture formats, the number at the start of a text, and the rules for typed answers.
// Everything here is pure: no screen, no keyboard, the same answer for the same input.

#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace platform {

// A value that a picture format prints: whole numbers, single- and double-precision reals, text.
using format_value = std::variant<long long, float, double, std::string>;

// The standard printed form of a number: sign position (space or "-"), digits, one trailing space.
// Reals are rounded to nearest, halves away from zero, from their exact binary value. They print in
// fixed notation while the digits stay within the precision (".0000005", "1234567"), otherwise as
// first digit, point and remaining digits, the exponent letter, sign and at least two exponent
// digits ("1.234568E+07", "5E-08"; doubles use the letter D: "1D+17"). Values below 1 have no
// zero before the point. A NaN prints as " NaN ", infinities as " Inf " and "-Inf ".
std::string standard_form(long long value);  // whole numbers: all digits
std::string standard_form(float value);      // at most 7 significant digits
std::string standard_form(double value);     // at most 16 significant digits

// Values printed through a picture format, field by field:
//   "#"                 a digit position of a numeric field; a "." followed by "#" is its decimal
//                       point and the value is rounded (halves away from zero) to the "#" after it
//   "\", n spaces, "\"  a text field n + 2 wide; the text is cut or padded on the right
//   anything else       printed as it stands, "+", "$$", "**", "^^^^", ",", "!", "&" and "_"
//                       included
// A numeric field is right-aligned and a "-" takes one of its positions; a value below 1 gets a 0
// before the point when the field has room for it before the point. A value too wide for its field
// prints in full with "%" in front. A float enters a field as its 7-significant-digit decimal value
// (later digits print as 0), a double as its 16-digit value, a whole number exactly.
// When the values run out, printing stops before the next field; when fields run out, the format
// starts again from its beginning; a format without fields prints once and ignores the values.
// A text given to a numeric field prints cut or padded to the field's width; a number given to a
// text field prints its standard form without the surrounding spaces, cut or padded likewise.
// A NaN or infinity in a numeric field prints as "NaN", "Inf" or "-Inf", right-aligned (with "%"
// in front when the field is narrower).
std::string picture_form(std::string_view format, std::span<const format_value> values);

// The number at the start of a text; 0 when there is none. Kept as single precision.
// Leading spaces are skipped; the number is an optional sign, digits with an optional point (at
// least one digit in all), then optionally E or D (either case), an optional sign and digits. The
// value is rounded to the nearest float; beyond the float range it is the largest float of that
// sign, below it 0.
float text_value(std::string_view text);

// What a typed line means to read_line: leading spaces dropped, a comma ends the text, and any
// character after a comma (a space too) means "Redo from start". A comma as the last character is
// accepted and dropped. Spaces at the end of the text are kept.
struct line_answer {
  std::string text;
  bool redo;
};
line_answer accept_line(std::string_view typed);

// What a typed line means to read_number: one number as text_value reads it, spaces before and
// after it allowed; an empty (or all-space) answer gives 0. Anything else means "Redo from start",
// a sign or a point without digits and a trailing comma included; value is then 0.
struct number_answer {
  float value;
  bool redo;
};
number_answer accept_number(std::string_view typed);

// The same answer, its value kept in double precision (about 16 digits, for a coordinate deep in a
// picture); beyond the double range it is an infinity of that sign.
struct real_answer {
  double value;
  bool redo;
};
real_answer accept_real(std::string_view typed);

}  // namespace platform
