/*
 * Checks custom events and hands them to AnalyticsQueue with their integer parameters as a record.
 * The registered flag is separate, atomic state that CustomEvent does not consult.
 */
#include "platform/sdk/engine_analytics/engine_analytics.h"

#include <atomic>

#include "platform/core/log.h"
#include "platform/sdk/analytics_queue.h"

namespace {
std::atomic<bool> registered{false};
}

void EngineAnalytics::Register() { registered = true; }
bool EngineAnalytics::IsRegistered() { return registered.load(); }
void EngineAnalytics::Reset() { registered = false; }

AnalyticsResult EngineAnalytics::CustomEvent(const std::string& name, const std::map<std::string, int64_t>& parameters) {
  // Tested before anything is queued, so a refused event leaves no trace but the warning.
  if (name.empty()) {
    Log::Warning("EngineAnalytics: ArgumentException, the custom event name must not be empty");
    return AnalyticsResult::InvalidData;
  }
  Value::Record params;
  for (const auto& [key, value] : parameters) params[key] = value;
  AnalyticsQueue::For("EngineAnalytics").Add(name, {{"kind", "custom"}, {"parameters", Value(std::move(params))}});
  return AnalyticsResult::Ok;
}
