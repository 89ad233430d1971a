#include "platform/core/value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// Documents hold numbers of any size; read as a whole number, one past the 64-bit range stops
// at its end instead of wrapping to some other number.
TEST(ValueTest, AWholeNumberReadFromAnyDoubleStaysWithinRange) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  struct Case {
    double in;
    int64_t out;
  } cases[] = {
      {3.0, 3},
      {-3.7, -3},
      {1e300, kMax},
      {-1e300, kMin},
      {9223372036854775808.0, kMax},  // 2^63, one past the largest
      {-9223372036854775808.0, kMin},
      {INFINITY, kMax},
      {-INFINITY, kMin},
      {NAN, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Value(c.in).AsInt(), c.out) << c.in;
}

}  // namespace
