#pragma once
// The machine's random numbers: a 32-bit mixing generator with one fixed seed, so a program that
// never seeds it repeats its sequence every run. Plain arithmetic, so a benchmark or a test can
// replay the sequence a program sees.

#include <cstdint>
#include <cstring>

namespace platform {

struct random_sequence {
  std::uint32_t state = 0x2545F491u;  // every program starts here

  // Uniform on [0, 1): the top 24 bits of the mixed state make a float exactly.
  float next_unit() {
    std::uint32_t z = (state += 0x9E3779B9u);
    z = (z ^ (z >> 16)) * 0x85EBCA6Bu;
    z = (z ^ (z >> 13)) * 0xC2B2AE35u;
    z ^= z >> 16;
    return static_cast<float>(z >> 8) * (1.0f / 16777216.0f);
  }

  // A new start from any value: its bits, folded and spread.
  void seed(double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    state = static_cast<std::uint32_t>(bits ^ (bits >> 32)) * 0x9E3779B1u + 0x7F4A7C15u;
  }
};

}  // namespace platform
