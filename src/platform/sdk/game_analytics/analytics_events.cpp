#include "platform/sdk/game_analytics/analytics_events.h"

#include <deque>
#include <mutex>

namespace {
std::mutex mu;
std::deque<Value>& Events() {
  static std::deque<Value> events;
  return events;
}
std::size_t first = 0;  // the number of Events()[0] once older events are let go
}  // namespace

void AnalyticsEvents::Record(Value event) {
  std::lock_guard<std::mutex> lock(mu);
  auto& e = Events();
  e.push_back(std::move(event));
  if (e.size() > kKept) {
    e.pop_front();
    ++first;
  }
}

std::vector<Value> AnalyticsEvents::Since(std::size_t since) {
  std::lock_guard<std::mutex> lock(mu);
  auto& e = Events();
  std::size_t from = since > first ? since - first : 0;
  if (from >= e.size()) return {};
  return {e.begin() + static_cast<long>(from), e.end()};
}

std::size_t AnalyticsEvents::Count() {
  std::lock_guard<std::mutex> lock(mu);
  return first + Events().size();
}

void AnalyticsEvents::Clear() {
  std::lock_guard<std::mutex> lock(mu);
  Events().clear();
  first = 0;
}
