#pragma once
// Where two screens differ: the box the window redraws and the recorder puts in a GIF frame.

#include <cstdint>

namespace display {

// The smallest box (inclusive) holding every pixel where two 640 x 350 screens differ, row by
// row: colours (0x00RRGGBB, as the window shows them) or colour indexes (as the recorder keeps
// them). False when they are the same; the box is then left undefined.
bool changed_box(const std::uint32_t* a, const std::uint32_t* b, int& x0, int& y0, int& x1,
                 int& y1);
bool changed_box(const std::uint8_t* a, const std::uint8_t* b, int& x0, int& y0, int& x1, int& y1);

}  // namespace display
