// An arbitrary places file, as a teacher might hand one out: reading never fails badly, every
// place it gives is one the map can open, and its line reads back to the same place.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fuzz/check.h"
#include "mm/mm.h"

using fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const mm::places_text file = mm::read_places(text);
  int last = 0;
  for (int line : file.bad_lines) {
    check(line > last);
    last = line;
  }
  for (const mm::place& p : file.places) {
    check(std::isfinite(p.where.centre_x) && std::abs(p.where.centre_x) <= 10);
    check(std::isfinite(p.where.centre_y) && std::abs(p.where.centre_y) <= 10);
    check(p.where.width >= mm::smallest_width && p.where.width <= 10);
    check(p.iterations == 0 ||
          (p.iterations >= mm::fewest_iterations && p.iterations <= mm::most_iterations));
    const auto back = mm::parse_place(mm::place_line(p));
    check(back.has_value());
    check(back->where == p.where && back->iterations == p.iterations && back->name == p.name);
  }
  return 0;
}
