#pragma once
// The analytics events sent so far, in order, as the automation driver reports them. The
// analytics back ends append here as they send.
#include <cstddef>
#include <string>
#include <vector>

#include "platform/core/value.h"

class AnalyticsEvents {
 public:
  static void Record(Value event);  // a record such as {"kind":"design","id":"MENU:settings"}
  static std::vector<Value> Since(std::size_t since);
  static std::size_t Count();
  static void Clear();
};
