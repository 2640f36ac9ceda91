#include "display/pictures/changed_box.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

struct box {
  int x0, y0, x1, y1;
};

// The same differences in screens of colours and of colour indexes give the same box.
template <class Pixel>
void expect_box(const std::vector<std::pair<int, int>>& changed, const box& expected) {
  std::vector<Pixel> a(640 * 350, 0), b(640 * 350, 0);
  for (const auto& [x, y] : changed) b[static_cast<std::size_t>(y) * 640 + x] = 1;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  ASSERT_TRUE(display::changed_box(a.data(), b.data(), x0, y0, x1, y1));
  EXPECT_EQ(x0, expected.x0);
  EXPECT_EQ(y0, expected.y0);
  EXPECT_EQ(x1, expected.x1);
  EXPECT_EQ(y1, expected.y1);
}

TEST(display_changed_box, bounds_every_difference) {
  const struct {
    std::vector<std::pair<int, int>> changed;
    box expected;
  } cases[] = {
      {{{600, 10}, {3, 300}}, {3, 10, 600, 300}},
      {{{0, 0}}, {0, 0, 0, 0}},
      {{{639, 349}}, {639, 349, 639, 349}},
      {{{0, 5}, {639, 5}}, {0, 5, 639, 5}},      // one row, both ends
      {{{7, 0}, {7, 349}}, {7, 0, 7, 349}},      // one column, top to bottom
      {{{9, 2}, {4, 3}, {5, 1}}, {4, 1, 9, 3}},  // the box of rows that differ in other columns
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.expected.x0 << "," << c.expected.y0);
    expect_box<std::uint32_t>(c.changed, c.expected);
    expect_box<std::uint8_t>(c.changed, c.expected);
  }
}

TEST(display_changed_box, same_screens_have_no_box) {
  const std::vector<std::uint32_t> colours(640 * 350, 0x123456);
  const std::vector<std::uint8_t> indexes(640 * 350, 7);
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  EXPECT_FALSE(display::changed_box(colours.data(), colours.data(), x0, y0, x1, y1));
  EXPECT_FALSE(display::changed_box(indexes.data(), indexes.data(), x0, y0, x1, y1));
}

}  // namespace
