#pragma once
// The game's random source. Seeded from the clock unless a test or --seed sets it.
#include <cstdint>

class Random {
 public:
  static void Seed(uint64_t seed);
  static int Range(int minInclusive, int maxExclusive);      // min when the range is empty
  static float Range(float minInclusive, float maxInclusive);
  static float value();                                      // [0, 1]
  static uint64_t Next64();                                  // a whole 64-bit draw
};
