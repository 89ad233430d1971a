/*
 * Copies an event's text attributes into a record and queues it as kind "custom" for the
 * Crashlytics sink.
 */
#include "platform/sdk/crashlytics/crashlytics.h"

#include "platform/sdk/analytics_queue.h"

void Crashlytics::LogCustomEvent(const std::string& name, const std::map<std::string, std::string>& attributes) {
  Value::Record attrs;
  for (const auto& [key, value] : attributes) attrs[key] = value;
  AnalyticsQueue::For("Crashlytics").Add(name, {{"kind", "custom"}, {"attributes", Value(std::move(attrs))}});
}
