// The Julia set of the box's middle, and the map back as it was.

#include <algorithm>

#include "mm/internal.h"
#include "mm/mm.h"

namespace mm {

using platform::screen_height;
namespace colour = platform::colour;

void mm::show_julia() {
  pool_->cancel();
  julia_c_ = box_centre();
  julia_decimals_ = decimals_for(view_);
  map_picture_ = picture_;
  map_counts_ = counts_;
  map_next_row_ = next_row_;
  julia_ = true;
  std::fill(picture_.begin(), picture_.end(), colour::black);
  repaint_rows(0, screen_height - 1);
  new_picture();
}

void mm::back_to_map() {
  pool_->cancel();
  julia_ = false;
  picture_ = map_picture_;
  counts_ = map_counts_;
  next_row_ = map_next_row_;
  // In the colours chosen meanwhile, and on from the row it had reached.
  recolour();
  start_rows(map_next_row_);
  restore_bottom();
}

}  // namespace mm
