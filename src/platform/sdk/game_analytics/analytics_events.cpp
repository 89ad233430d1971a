/*
 * Keeps a growing list of events behind one mutex, so threads can add and read at once. Readers
 * get copies, which stay valid after Clear.
 */
#include "platform/sdk/game_analytics/analytics_events.h"

#include <mutex>

namespace {
std::mutex mu;
std::vector<Value>& Events() {
  static std::vector<Value> events;
  return events;
}
}  // namespace

void AnalyticsEvents::Record(Value event) {
  std::lock_guard<std::mutex> lock(mu);
  Events().push_back(std::move(event));
}

std::vector<Value> AnalyticsEvents::Since(std::size_t since) {
  std::lock_guard<std::mutex> lock(mu);
  auto& e = Events();
  // With 5 events, Since(2) returns the last three and Since(5) none; the test also keeps the
  // start iterator in range.
  if (since >= e.size()) return {};
  return {e.begin() + static_cast<long>(since), e.end()};
}

std::size_t AnalyticsEvents::Count() {
  std::lock_guard<std::mutex> lock(mu);
  return Events().size();
}

void AnalyticsEvents::Clear() {
  std::lock_guard<std::mutex> lock(mu);
  Events().clear();
}
