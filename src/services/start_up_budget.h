#pragma once
// How long the start-up road may still wait on the publisher's server, on the wall clock. The
// road has one allowance in all, whatever the server does (answers slowly, accepts and never
// answers, answers one request and not the next): every wait on the way gets what is left of
// it, and once it is spent the road goes on with what it has (offline, the packaged documents,
// the device's time, no menu ad). Until the road starts it, nothing is limited.
#include <chrono>
#include <optional>

#include "platform/http/http_client.h"

class StartUpBudget {
 public:
  static void Start(double seconds);
  static void Clear();  // back to unlimited (tests)
  static double SecondsLeft();  // never below 0; very large while unlimited
  static bool Spent() { return SecondsLeft() <= 0; }
  // `wanted` for a request of the road, with its time-outs cut to what is left.
  static HttpOptions Limit(HttpOptions wanted);

 private:
  static inline std::optional<std::chrono::steady_clock::time_point> end_;
};
