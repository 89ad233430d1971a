/*
 * Keeps one deadline on the steady clock, which changes to the device's time don't move, and
 * derives the remaining time and request limits from it.
 */
#include "services/start_up_budget.h"

#include <algorithm>
#include <limits>

void StartUpBudget::Start(double seconds) {
  end_ = std::chrono::steady_clock::now() +
         std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
}

void StartUpBudget::Clear() { end_.reset(); }

double StartUpBudget::SecondsLeft() {
  if (!end_) return std::numeric_limits<double>::max();
  return std::max(0.0, std::chrono::duration<double>(*end_ - std::chrono::steady_clock::now()).count());
}

HttpOptions StartUpBudget::Limit(HttpOptions wanted) {
  double left = SecondsLeft();
  // Only ever shortens: 20 wanted with 5 left gives 5, while 3 wanted stays 3.
  wanted.timeoutSeconds = std::min(wanted.timeoutSeconds, left);
  wanted.connectTimeoutSeconds = std::min(wanted.connectTimeoutSeconds, left);
  return wanted;
}
