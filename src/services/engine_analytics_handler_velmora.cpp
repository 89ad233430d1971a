/*
 * Passes named events with whole-number parameters on to the engine's analytics. Start registers
 * with that service, and Awake publishes the component as Instance so that other code can reach
 * it.
 */
#include "services/engine_analytics_handler_velmora.h"

#include "platform/core/registry.h"
#include "platform/sdk/engine_analytics/engine_analytics.h"

namespace {
const bool registered = [] {
  Registry::Class<EngineAnalyticsHandler_Velmora>("EngineAnalyticsHandler_Velmora")
      .Static("Instance", &EngineAnalyticsHandler_Velmora::Instance);
  return true;
}();
}  // namespace

void EngineAnalyticsHandler_Velmora::Awake() { Instance = this; }

void EngineAnalyticsHandler_Velmora::Start() { EngineAnalytics::Register(); }

void EngineAnalyticsHandler_Velmora::TrackEvent(const std::string& name, const std::map<std::string, int64_t>& parameters) {
  EngineAnalytics::CustomEvent(name, parameters);
}
