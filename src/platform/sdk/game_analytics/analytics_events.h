#pragma once
// The analytics events sent so far, in order, as the automation driver reports them. The
// analytics back ends append here as they send. The last kKept events are kept (hours of play);
// their numbers go on counting, so `Since(Count())` is always what comes next.
#include <cstddef>
#include <string>
#include <vector>

#include "platform/core/value.h"

class AnalyticsEvents {
 public:
  static constexpr std::size_t kKept = 20000;
  static void Record(Value event);  // a record such as {"kind":"design","id":"MENU:settings"}
  static std::vector<Value> Since(std::size_t since);  // the kept events numbered `since` on
  static std::size_t Count();
  static void Clear();
};
