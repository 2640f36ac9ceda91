#pragma once
// What a fuzz target asserts: a broken promise ends the run, so libFuzzer keeps the input.

#include <cstdlib>

namespace fuzz {

inline void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace fuzz
