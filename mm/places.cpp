// Places: a view and its iterations as a line of text a teacher can write, keep and hand out, and
// the places the map knows without a file; going to one, typing one (T) and keeping the view (K).

#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "mm/mm.h"
#include "platform/numbers.h"

namespace mm {

using platform::end_line;
using platform::screen_height;
using platform::screen_width;
using platform::stay;

namespace {

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The next word of the line from `at`, or "" at its end.
std::string_view next_word(std::string_view line, std::size_t& at) {
  while (at < line.size() && blank(line[at])) ++at;
  const std::size_t start = at;
  while (at < line.size() && !blank(line[at])) ++at;
  return line.substr(start, at - start);
}

// A number as the number input reads it, in double precision; nullopt for anything else.
std::optional<double> number(std::string_view word) {
  if (word.empty()) return std::nullopt;
  const platform::real_answer a = platform::accept_real(word);
  if (a.redo || !std::isfinite(a.value)) return std::nullopt;
  return a.value;
}

}  // namespace

std::optional<place> parse_place(std::string_view line) {
  std::size_t at = 0;
  const auto x = number(next_word(line, at));
  const auto y = number(next_word(line, at));
  const auto width = number(next_word(line, at));
  if (!x || !y || !width) return std::nullopt;
  if (std::abs(*x) > farthest_centre || std::abs(*y) > farthest_centre) return std::nullopt;
  if (!(*width >= smallest_width && *width <= largest_width)) return std::nullopt;
  place p{{*x, *y, *width}, 0, {}};
  std::size_t after = at;
  const std::string_view fourth = next_word(line, after);
  if (fourth == "auto" || fourth == "AUTO") {
    at = after;
  } else if (const auto n = number(fourth)) {
    if (*n != std::floor(*n) || *n < fewest_iterations || *n > most_iterations) return std::nullopt;
    p.iterations = static_cast<int>(*n);
    at = after;
  }
  while (at < line.size() && blank(line[at])) ++at;
  std::string_view name = line.substr(at);
  while (!name.empty() && blank(name.back())) name.remove_suffix(1);
  p.name = std::string(name);
  return p;
}

std::string place_line(const place& p) {
  char numbers[96];
  std::snprintf(numbers, sizeof numbers, "%.17g %.17g %.17g", p.where.centre_x, p.where.centre_y,
                p.where.width);
  std::string line = numbers;
  line += ' ';
  line += p.iterations > 0 ? std::to_string(p.iterations) : std::string("auto");
  if (!p.name.empty()) line.append(" ").append(p.name);
  return line;
}

places_text read_places(std::string_view text) {
  places_text result;
  int number = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++number;
    std::size_t first = 0;
    while (first < line.size() && blank(line[first])) ++first;
    if (first == line.size() || line[first] == '#') continue;
    if (auto p = parse_place(line))
      result.places.push_back(std::move(*p));
    else
      result.bad_lines.push_back(number);
  }
  return result;
}

std::span<const place> built_in_places() {
  // Where the explanation's second page says to look, and a few more a class can start from.
  static const std::array<place, 10> places = {{
      {{-0.75, 0.1, 0.05}, 0, "Seahorse valley"},
      {{-0.7453, 0.1127, 0.003}, 0, "A seahorse"},
      {{-0.743643887037151, 0.13182590420533, 1.3e-05}, 0, "Seahorse valley, deep: a mini copy"},
      {{0.275, 0.007, 0.02}, 0, "Elephant valley"},
      {{-1.7548776662466927, 0, 0.04}, 0, "Mini copy on the needle"},
      {{-0.7615, -0.0848, 0.004}, 0, "A spiral"},
      {{-0.1011, 0.9563, 0.01}, 0, "Threads above the top bulb"},
      {{-1.4011551890920506, 0, 0.002}, 0, "Feigenbaum point: the doublings end"},
      {{0, 1, 0.05}, 0, "The tip at i"},
      {{-1.25066, 0.02012, 0.0017}, 0, "Scepter valley"},
  }};
  return places;
}

std::string ordinal(long long n) {
  // 11, 12 and 13 say "th" whatever the hundreds: 111th, 212th; otherwise the last digit decides.
  const long long last_two = n % 100 < 0 ? -(n % 100) : n % 100, last = last_two % 10;
  const char* suffix = last_two >= 11 && last_two <= 13 ? "th"
                       : last == 1                      ? "st"
                       : last == 2                      ? "nd"
                       : last == 3                      ? "rd"
                                                        : "th";
  return std::to_string(n) + suffix;
}

// ------------------------------------------------------------------------------ going places

void mm::go_to(const place& p) {
  show_box(false);
  leave_view(p.where);
  if (p.iterations > 0) {
    max_iterations_ = p.iterations;
    auto_iterations_ = false;
  } else {
    auto_iterations_ = true;
  }
  place_box(screen_width / 2.0, screen_height / 2.0);
  show_box(true);
  new_picture();
}

void mm::type_place() {
  open_console();
  m_.print_text("A place: its centre's x and y, and its width (Enter alone: none).", stay);
  m_.set_cursor(platform::text_rows, 1, 1);
  // Each number is asked until it is in range; Enter alone leaves the view as it is.
  const auto ask = [&](const char* prompt, double lo, double hi,
                       const char* refusal) -> std::optional<double> {
    for (;;) {
      const std::optional<double> answer = m_.read_real(prompt);
      if (!answer || (*answer >= lo && *answer <= hi)) return answer;
      bell();
      m_.print_text(refusal, end_line);
    }
  };
  constexpr const char* off_the_map = "Out of range: the centre lies within 10 of 0.";
  const auto x = ask("Centre x", -10, 10, off_the_map);
  const auto y = x ? ask("Centre y", -10, 10, off_the_map) : std::nullopt;
  const auto width =
      y ? ask("Width", smallest_width, 10, "Out of range: the width is from 3.5E-13 to 10.")
        : std::nullopt;
  close_console();
  // A typed place keeps the maximum as it was: typed, or following the depth.
  if (width) go_to({{*x, *y, *width}, auto_iterations_ ? 0 : max_iterations_, {}});
}

void mm::keep_place() {
  // Added under the host's lock to whatever the file holds by then, another window's places too.
  std::string text, why;
  if (!m_.append_kept_line(std::string(places_file),
                           place_line({view_, auto_iterations_ ? 0 : max_iterations_, {}}), text,
                           why)) {
    bell();
    show_message(("Not kept: " + why).substr(0, platform::text_columns));
    return;
  }
  const std::size_t kept = read_places(text).places.size();
  show_message("Kept in places.txt, the " + ordinal(static_cast<long long>(kept)) +
               " place there; P lists the places.");
}

std::vector<place> mm::saved_places(std::vector<int>& bad_lines, std::string& problem) {
  const std::optional<std::string> text = m_.read_kept_file(std::string(places_file), problem);
  if (!problem.empty()) problem = "Not read: " + problem;
  if (!text) return {};
  places_text file = read_places(*text);
  bad_lines = std::move(file.bad_lines);
  return std::move(file.places);
}

}  // namespace mm
