// The system and its two runs: the rates, the Runge-Kutta step, the numbers the runs follow and
// the steps they have taken.

#include <algorithm>
#include <cmath>

#include "lorenz/lorenz.h"

namespace lorenz {

// ------------------------------------------------------------------------------ the model

state rates(const state& p, const parameters& k) {
  return {k.s * (p.y - p.x), p.x * (k.r - p.z) - p.y, p.x * p.y - k.b * p.z};
}

state runge_kutta_step(const state& p, double h, const parameters& k) {
  const auto along = [&p](const state& slope, double t) {
    return state{p.x + t * slope.x, p.y + t * slope.y, p.z + t * slope.z};
  };
  const state k1 = rates(p, k);
  const state k2 = rates(along(k1, h / 2), k);
  const state k3 = rates(along(k2, h / 2), k);
  const state k4 = rates(along(k3, h), k);
  return {p.x + h / 6 * (k1.x + 2 * k2.x + 2 * k3.x + k4.x),
          p.y + h / 6 * (k1.y + 2 * k2.y + 2 * k3.y + k4.y),
          p.z + h / 6 * (k1.z + 2 * k2.z + 2 * k3.z + k4.z)};
}

double distance(const state& p, const state& q) {
  return std::sqrt((p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) +
                   (p.z - q.z) * (p.z - q.z));
}

// ------------------------------------------------------------------------------ the numbers

const setting_range& range_of(setting which) {
  // A start far out and a coarse step still keep the runs finite; a step finer than 0.0005
  // would leave too few units of time in the kept steps for a redrawn picture.
  static const setting_range ranges[setting_count] = {
      {"separation of the starts, in x", 0.00001, 1e-15, 1},
      {"start x", start_1.x, -50, 50},
      {"start y", start_1.y, -50, 50},
      {"start z", start_1.z, -50, 100},
      {"r, how strongly it is heated", r, 0, 400},
      {"s, stickiness against heat", s, 0, 100},
      {"b, the shape of the rolls", b, 0, 20},
      {"step of the integration", step_size, 0.0005, 0.02},
  };
  return ranges[static_cast<int>(which)];
}

namespace {
double& field_of(settings& now, setting which) {
  switch (which) {
    case setting::separation:
      return now.separation;
    case setting::start_x:
      return now.start.x;
    case setting::start_y:
      return now.start.y;
    case setting::start_z:
      return now.start.z;
    case setting::r:
      return now.system.r;
    case setting::s:
      return now.system.s;
    case setting::b:
      return now.system.b;
    case setting::step:
      break;
  }
  return now.step;
}
}  // namespace

double value_of(const settings& now, setting which) {
  settings copy = now;
  return field_of(copy, which);
}

bool set_value(settings& now, setting which, double value) {
  const setting_range& range = range_of(which);
  if (!(value >= range.lowest && value <= range.highest)) return false;  // NaN too
  field_of(now, which) = value;
  return true;
}

// ------------------------------------------------------------------------------ history

history::history(std::size_t capacity) : runs_(std::max<std::size_t>(capacity, 2)) {}

void history::clear(const state& first_1, const state& first_2) {
  last_ = 0;
  runs_[0] = {first_1, first_2};
}

void history::add(const state& run_1, const state& run_2) {
  ++last_;
  runs_[slot(last_)] = {run_1, run_2};
}

std::int64_t history::first_kept() const {
  return std::max<std::int64_t>(0, last_ - static_cast<std::int64_t>(runs_.size()) + 1);
}

std::size_t history::slot(std::int64_t step) const {
  return static_cast<std::size_t>(step) % runs_.size();
}

}  // namespace lorenz
