// Where each view puts the points of the space: the projections of x-z, x-y, y-z, x against t,
// the turning view and the distance view.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "lorenz/internal.h"
#include "lorenz/lorenz.h"

namespace lorenz {

namespace {

constexpr double radians(double degrees) { return degrees * std::numbers::pi / 180; }

}  // namespace

view next_view(view v) {
  switch (v) {
    case view::x_z:
      return view::x_y;
    case view::x_y:
      return view::y_z;
    case view::y_z:
      return view::x_t;
    case view::x_t:
      return view::turning;
    case view::turning:
      return view::distance;
    case view::distance:
      break;
  }
  return view::x_z;
}

std::string_view view_name(view v) {
  switch (v) {
    case view::x_z:
      return "x-z";
    case view::x_y:
      return "x-y";
    case view::y_z:
      return "y-z";
    case view::x_t:
      return "x-t";
    case view::turning:
      return "3-D";
    case view::distance:
      break;
  }
  return "d-t";
}

double scale_for(double r_value) { return std::max(1.0, r_value / r); }

projection::projection(view v, std::int64_t first_step, double angle_degrees)
    : projection(v, first_step, outlook{angle_degrees}) {}

projection::projection(view v, std::int64_t first_step, const outlook& look)
    : view_(v), first_step_(first_step) {
  const double h = look.step > 0 ? look.step : step_size;
  if (v == view::x_t) {
    across_ = (picture_width - 1) / (x_t_units / h);
    up_ = (picture_height - 1) / (44.0 * look.scale);  // x from -22 to 22
    return;
  }
  if (v == view::distance) {
    across_ = (picture_width - 1) / (distance_units / h);
    up_ = (distance_plot_bottom - distance_plot_top) / (highest_log - lowest_log);
    return;
  }
  // The ranges of the space each view shows: the butterfly with a little room round it.
  double u_low = -20, u_high = 20, v_low = -2, v_high = 50;
  if (v == view::x_y) {
    v_low = -28;
    v_high = 28;
  } else if (v == view::y_z) {
    u_low = -28;
    u_high = 28;
  } else if (v == view::turning) {
    u_low = -32;
    u_high = 32;
    v_low = -26;
    v_high = 27;
    cos_turn_ = std::cos(radians(look.angle_degrees));
    sin_turn_ = std::sin(radians(look.angle_degrees));
    cos_tilt_ = std::cos(radians(look.tilt_degrees));
    sin_tilt_ = std::sin(radians(look.tilt_degrees));
  }
  u_low *= look.scale;
  u_high *= look.scale;
  v_low *= look.scale;
  v_high *= look.scale;
  // The same length across and up as the screen is shown at 4:3: the height decides, unless the
  // width is too small for it.
  up_ = picture_height / (v_high - v_low);
  across_ = up_ / platform::machine::pixel_aspect;
  if ((u_high - u_low) * across_ > picture_width) {
    across_ = picture_width / (u_high - u_low);
    up_ = across_ * platform::machine::pixel_aspect;
  }
  middle_u_ = (u_low + u_high) / 2;
  middle_v_ = (v_low + v_high) / 2;
  middle_z_ = 25 * look.scale;
}

void projection::place(const state& p, std::int64_t step, double& px, double& py) const {
  double u = 0, v = 0;
  switch (view_) {
    case view::x_z:
      u = p.x;
      v = p.z;
      break;
    case view::x_y:
      u = p.x;
      v = p.y;
      break;
    case view::y_z:
      u = p.y;
      v = p.z;
      break;
    case view::x_t:
      px = static_cast<double>(step - first_step_) * across_;
      py = (picture_height - 1) / 2.0 - p.x * up_;
      return;
    case view::distance:
      px = static_cast<double>(step - first_step_) * across_;
      py = distance_plot_top + (highest_log - p.x) * up_;
      return;
    case view::turning: {
      // Turned about the z axis, then tipped so that the far side shows a little higher.
      u = p.x * cos_turn_ - p.y * sin_turn_;
      const double depth = p.x * sin_turn_ + p.y * cos_turn_;
      v = (p.z - middle_z_) * cos_tilt_ + depth * sin_tilt_;
      break;
    }
  }
  px = (picture_width - 1) / 2.0 + (u - middle_u_) * across_;
  py = (picture_height - 1) / 2.0 - (v - middle_v_) * up_;
}

pixel projection::of(const state& p, std::int64_t step) const {
  double px = 0, py = 0;
  place(p, step, px, py);
  pixel out{0, 0};
  // A point that is not a number is drawn nowhere: far outside the picture.
  if (!platform::to_pixel(px, out.x)) out.x = -static_cast<int>(platform::pixel_limit);
  if (!platform::to_pixel(py, out.y)) out.y = -static_cast<int>(platform::pixel_limit);
  return out;
}

projection lorenz::projection_for(std::int64_t first_step) const {
  return projection(view_, first_step,
                    outlook{angle_, tilt_, scale_for(numbers_.system.r), numbers_.step});
}

std::int64_t lorenz::window_steps() const {
  return steps_for(view_ == view::x_t ? x_t_units : distance_units, numbers_.step);
}

}  // namespace lorenz
