#include "platform/numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <system_error>
#include <type_traits>
#include <vector>

#include "platform/real_text.h"

namespace platform {
namespace {

// A decimal number: digits (as an integer) x 10^exponent. No leading or trailing zeros in
// digits; zero has no digits.
struct decimal {
  bool negative = false;
  std::string digits;
  long long exponent = 0;
};

void strip_trailing_zeros(decimal& d) {
  std::size_t end = d.digits.find_last_not_of('0');
  if (end == std::string::npos) {
    d.digits.clear();
    d.exponent = 0;
    return;
  }
  d.exponent += static_cast<long long>(d.digits.size() - end - 1);
  d.digits.resize(end + 1);
}

// Enough digits for the exact decimal value of any float (at most 112 significant digits) or
// double (at most 767), so that rounding below sees the true value, halves included.
template <typename real>
constexpr int exact_precision = std::is_same_v<real, float> ? 120 : 780;

template <typename real>
decimal exact_decimal(real value) {
  char buffer[exact_precision<real> + 16];
  auto [end, ec] = scientific_text(buffer, buffer + sizeof buffer, value, exact_precision<real>);
  decimal d;
  if (ec != std::errc()) return d;  // cannot happen: the buffer fits the longest form
  const char* p = buffer;
  if (*p == '-') {
    d.negative = true;
    ++p;
  }
  for (; p != end && *p != 'e'; ++p) {
    if (*p != '.') d.digits += *p;
  }
  long long sci = 0;
  if (p != end) std::from_chars(p + (p[1] == '+' ? 2 : 1), end, sci);
  d.exponent = sci - exact_precision<real>;
  strip_trailing_zeros(d);
  return d;
}

// Keeps the first `keep` digits, rounding halves away from zero (digits are exact, so the first
// dropped digit alone decides).
void round_to_digits(decimal& d, long long keep) {
  long long n = static_cast<long long>(d.digits.size());
  if (keep >= n) return;
  if (keep < 0) {
    d.digits.clear();
    d.exponent = 0;
    return;
  }
  bool up = d.digits[static_cast<std::size_t>(keep)] >= '5';
  d.exponent += n - keep;
  d.digits.resize(static_cast<std::size_t>(keep));
  if (up) {
    std::size_t i = d.digits.size();
    while (i > 0 && d.digits[i - 1] == '9') d.digits[--i] = '0';
    if (i == 0) {
      d.digits.insert(d.digits.begin(), '1');
    } else {
      ++d.digits[i - 1];
    }
  }
  strip_trailing_zeros(d);
}

// Rounds to `decimals` places after the point.
void round_to_decimals(decimal& d, long long decimals) {
  // Digits whose place value is at least 10^-decimals.
  long long keep = d.exponent + static_cast<long long>(d.digits.size()) + decimals;
  if (keep == 0 && !d.digits.empty()) {
    // Only the rounding digit is left: the value is below one unit of the last place.
    bool up = d.digits.front() >= '5';
    d.digits = up ? "1" : "";
    d.exponent = up ? -decimals : 0;
    return;
  }
  round_to_digits(d, keep);
}

decimal whole_decimal(long long value) {
  decimal d;
  d.negative = value < 0;
  unsigned long long magnitude = d.negative ? 0ULL - static_cast<unsigned long long>(value)
                                            : static_cast<unsigned long long>(value);
  char buffer[24];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, magnitude);
  (void)ec;
  d.digits.assign(buffer, end);
  strip_trailing_zeros(d);  // also turns "0" into no digits
  return d;
}

std::string non_finite_text(double value) {
  if (std::isnan(value)) return "NaN";
  return value > 0 ? "Inf" : "-Inf";
}

// The standard form of a real rounded to `precision` significant digits.
template <typename real>
std::string real_standard_form(real value, long long precision, char exponent_letter) {
  if (!std::isfinite(value)) {
    std::string text = non_finite_text(value);
    return (text.front() == '-' ? "" : " ") + text + " ";
  }
  decimal d = exact_decimal(value);
  round_to_digits(d, precision);
  if (d.digits.empty()) return " 0 ";
  std::string out = d.negative ? "-" : " ";
  long long n = static_cast<long long>(d.digits.size());
  long long e = d.exponent;
  if (std::llabs(e) <= precision && n + e <= precision) {
    if (e >= 0) {
      out += d.digits;
      out.append(static_cast<std::size_t>(e), '0');
    } else if (n + e > 0) {
      out.append(d.digits, 0, static_cast<std::size_t>(n + e));
      out += '.';
      out.append(d.digits, static_cast<std::size_t>(n + e));
    } else {
      out += '.';
      out.append(static_cast<std::size_t>(-(n + e)), '0');
      out += d.digits;
    }
  } else {
    long long power = e + n - 1;
    out += d.digits.front();
    if (n > 1) {
      out += '.';
      out.append(d.digits, 1);
    }
    out += exponent_letter;
    out += power < 0 ? '-' : '+';
    std::string power_digits = std::to_string(std::llabs(power));
    if (power_digits.size() < 2) out += '0';
    out += power_digits;
  }
  out += ' ';
  return out;
}

// One element of a picture format.
struct picture_item {
  enum class kind { literal, number, text } what;
  std::string_view literal;  // kind::literal
  std::size_t before = 0;    // kind::number: "#" before the point
  bool point = false;        // kind::number: has a decimal point
  std::size_t after = 0;     // kind::number: "#" after the point
  std::size_t width = 0;     // kind::number and kind::text: characters printed
};

bool starts_number_field(std::string_view format, std::size_t i) {
  return format[i] == '#' || (format[i] == '.' && i + 1 < format.size() && format[i + 1] == '#');
}

std::vector<picture_item> parse_picture(std::string_view format) {
  std::vector<picture_item> items;
  std::size_t literal_start = 0;
  auto flush_literal = [&](std::size_t end) {
    if (end > literal_start) {
      items.push_back(
          {picture_item::kind::literal, format.substr(literal_start, end - literal_start)});
    }
  };
  std::size_t i = 0;
  while (i < format.size()) {
    if (starts_number_field(format, i)) {
      flush_literal(i);
      picture_item item{picture_item::kind::number, {}};
      while (i < format.size() && format[i] == '#') ++item.before, ++i;
      if (i + 1 < format.size() && format[i] == '.' && format[i + 1] == '#') {
        item.point = true;
        ++i;
        while (i < format.size() && format[i] == '#') ++item.after, ++i;
      }
      item.width = item.before + (item.point ? 1 + item.after : 0);
      items.push_back(item);
      literal_start = i;
    } else if (format[i] == '\\') {
      std::size_t j = i + 1;
      while (j < format.size() && format[j] == ' ') ++j;
      if (j < format.size() && format[j] == '\\') {
        flush_literal(i);
        picture_item item{picture_item::kind::text, {}};
        item.width = j - i + 1;
        items.push_back(item);
        i = j + 1;
        literal_start = i;
      } else {
        ++i;  // a lone backslash prints as itself
      }
    } else {
      ++i;
    }
  }
  flush_literal(format.size());
  return items;
}

void append_left_aligned(std::string& out, std::string_view text, std::size_t width) {
  std::string_view shown = text.substr(0, width);
  out += shown;
  out.append(width - shown.size(), ' ');
}

void append_right_aligned(std::string& out, std::string_view text, std::size_t width) {
  if (text.size() > width) {
    out += '%';
    out += text;
  } else {
    out.append(width - text.size(), ' ');
    out += text;
  }
}

// A decimal value through a numeric field.
void append_number_field(std::string& out, decimal d, const picture_item& field) {
  round_to_decimals(d, static_cast<long long>(field.after));
  bool minus = d.negative && !d.digits.empty();  // a value that rounds to zero has no sign
  std::string whole;
  std::string fraction;
  long long n = static_cast<long long>(d.digits.size());
  long long e = d.exponent;
  if (d.digits.empty()) {
    // zero: no digits before the point
  } else if (e >= 0) {
    whole = d.digits;
    whole.append(static_cast<std::size_t>(e), '0');
  } else if (n + e > 0) {
    whole = d.digits.substr(0, static_cast<std::size_t>(n + e));
    fraction = d.digits.substr(static_cast<std::size_t>(n + e));
  } else {
    fraction.assign(static_cast<std::size_t>(-(n + e)), '0');
    fraction += d.digits;
  }
  fraction.resize(field.after, '0');  // rounding left at most field.after digits

  std::string left = minus ? "-" : "";
  if (!whole.empty()) {
    left += whole;
  } else if (field.before >= left.size() + 1) {
    left += '0';  // the leading zero only where the field has a place for it
  }
  std::string body = left;
  if (field.point) {
    body += '.';
    body += fraction;
  }
  if (left.size() > field.before) {
    out += '%';
    out += body;
  } else {
    out.append(field.before - left.size(), ' ');
    out += body;
  }
}

// A number as a text field shows it: its standard form without the surrounding spaces.
std::string bare_form(const format_value& value) {
  std::string text = std::visit(
      [](const auto& v) -> std::string {
        if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::string>) {
          return v;
        } else {
          return standard_form(v);
        }
      },
      value);
  if (!text.empty() && text.front() == ' ') text.erase(0, 1);
  if (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

void append_field(std::string& out, const picture_item& field, const format_value& value) {
  if (field.what == picture_item::kind::text) {
    if (const auto* text = std::get_if<std::string>(&value)) {
      append_left_aligned(out, *text, field.width);
    } else {
      append_left_aligned(out, bare_form(value), field.width);
    }
    return;
  }
  if (const auto* text = std::get_if<std::string>(&value)) {
    append_left_aligned(out, *text, field.width);
  } else if (const auto* whole = std::get_if<long long>(&value)) {
    append_number_field(out, whole_decimal(*whole), field);
  } else if (const auto* single = std::get_if<float>(&value)) {
    if (!std::isfinite(*single))
      return append_right_aligned(out, non_finite_text(*single), field.width);
    decimal d = exact_decimal(*single);
    round_to_digits(d, 7);
    append_number_field(out, d, field);
  } else {
    double real = std::get<double>(value);
    if (!std::isfinite(real)) return append_right_aligned(out, non_finite_text(real), field.width);
    decimal d = exact_decimal(real);
    round_to_digits(d, 16);
    append_number_field(out, d, field);
  }
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The number at text[start...]: whether there is one, its value and where it ends.
struct scanned_number {
  bool found = false;
  float value = 0;
  std::size_t end = 0;
};

scanned_number scan_number(std::string_view text, std::size_t start) {
  scanned_number result;
  result.end = start;
  std::size_t i = start;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::size_t whole_begin = i;
  while (i < text.size() && is_digit(text[i])) ++i;
  std::string_view whole = text.substr(whole_begin, i - whole_begin);
  std::string_view fraction;
  if (i < text.size() && text[i] == '.') {
    std::size_t fraction_begin = ++i;
    while (i < text.size() && is_digit(text[i])) ++i;
    fraction = text.substr(fraction_begin, i - fraction_begin);
  }
  if (whole.empty() && fraction.empty()) return result;

  // An exponent counts only with at least one digit; huge ones saturate (the value is out of range
  // long before), so no amount of digits can overflow.
  constexpr long long exponent_limit = 1000000000;
  long long exponent = 0;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    std::size_t j = i + 1;
    bool exponent_negative = false;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) exponent_negative = text[j++] == '-';
    if (j < text.size() && is_digit(text[j])) {
      for (; j < text.size() && is_digit(text[j]); ++j) {
        exponent = std::min(exponent * 10 + (text[j] - '0'), exponent_limit);
      }
      if (exponent_negative) exponent = -exponent;
      i = j;
    }
  }
  result.found = true;
  result.end = i;

  // The significant digits, at most max_digits of them plus one sticky digit standing for any
  // non-zero digits cut off, which keeps the rounding to float correct.
  constexpr std::size_t max_digits = 200;
  std::string digits;
  long long scale = -static_cast<long long>(fraction.size());
  bool cut_nonzero = false;
  for (std::string_view part : {whole, fraction}) {
    for (char c : part) {
      if (digits.empty() && c == '0') continue;
      if (digits.size() < max_digits) {
        digits += c;
      } else {
        ++scale;
        cut_nonzero = cut_nonzero || c != '0';
      }
    }
  }
  if (digits.empty()) return result;  // zero
  if (cut_nonzero) {
    digits += '1';
    --scale;
  }
  scale += exponent;
  long long power = scale + static_cast<long long>(digits.size()) - 1;
  constexpr float largest = std::numeric_limits<float>::max();
  float magnitude = 0;
  if (power > 39) {
    magnitude = largest;
  } else if (power < -46) {
    magnitude = 0;
  } else {
    digits += 'e';
    digits += std::to_string(scale);
    const std::errc ec = float_from_text(digits, magnitude);
    if (ec == std::errc::result_out_of_range) magnitude = power >= 0 ? largest : 0.0f;
    if (std::isinf(magnitude)) magnitude = largest;
  }
  result.value = negative && magnitude != 0 ? -magnitude : magnitude;
  return result;
}

std::size_t skip_spaces(std::string_view text, std::size_t i) {
  while (i < text.size() && text[i] == ' ') ++i;
  return i;
}

}  // namespace

std::string standard_form(long long value) {
  char buffer[24];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  (void)ec;
  std::string out = value < 0 ? "" : " ";
  out.append(buffer, end);
  out += ' ';
  return out;
}

std::string standard_form(float value) { return real_standard_form(value, 7, 'E'); }

std::string standard_form(double value) { return real_standard_form(value, 16, 'D'); }

std::string picture_form(std::string_view format, std::span<const format_value> values) {
  std::vector<picture_item> items = parse_picture(format);
  std::string out;
  bool has_field = false;
  for (const picture_item& item : items)
    has_field = has_field || item.what != picture_item::kind::literal;
  if (!has_field) return std::string(format);

  std::size_t next = 0;
  // Every pass takes at least one value, so this ends.
  while (true) {
    for (const picture_item& item : items) {
      if (item.what == picture_item::kind::literal) {
        out += item.literal;
      } else {
        if (next == values.size()) return out;
        append_field(out, item, values[next++]);
      }
    }
    if (next == values.size()) return out;
  }
}

float text_value(std::string_view text) { return scan_number(text, skip_spaces(text, 0)).value; }

line_answer accept_line(std::string_view typed) {
  std::size_t start = skip_spaces(typed, 0);
  std::string_view rest = typed.substr(start);
  std::size_t comma = rest.find(',');
  if (comma == std::string_view::npos) return {std::string(rest), false};
  return {std::string(rest.substr(0, comma)), comma + 1 < rest.size()};
}

number_answer accept_number(std::string_view typed) {
  std::size_t start = skip_spaces(typed, 0);
  if (start == typed.size()) return {0.0f, false};
  scanned_number number = scan_number(typed, start);
  if (!number.found || skip_spaces(typed, number.end) != typed.size()) return {0.0f, true};
  return {number.value, false};
}

real_answer accept_real(std::string_view typed) {
  const std::size_t start = skip_spaces(typed, 0);
  if (start == typed.size()) return {0.0, false};
  const scanned_number number = scan_number(typed, start);
  if (!number.found || skip_spaces(typed, number.end) != typed.size()) return {0.0, true};
  // The text is a plain number now; the C library reads it in double precision (D is its E).
  std::string text(typed.substr(start, number.end - start));
  for (char& c : text)
    if (c == 'D' || c == 'd') c = 'E';
  return {std::strtod(text.c_str(), nullptr), false};
}

}  // namespace platform
