/*
 * Sends reached pages to GameAnalytics as design events, either bare or with a number attached.
 * Start initialises the SDK, and Awake publishes the component as Instance.
 */
#include "services/game_analytics_handler_velmora.h"

#include "platform/core/registry.h"
#include "platform/sdk/game_analytics/game_analytics.h"

namespace {
const bool registered = [] {
  Registry::Class<GameAnalytics_Handler_Velmora>("GameAnalytics_Handler_Velmora")
      .Static("Instance", &GameAnalytics_Handler_Velmora::Instance);
  return true;
}();
}  // namespace

void GameAnalytics_Handler_Velmora::Awake() { Instance = this; }

void GameAnalytics_Handler_Velmora::Start() { GameAnalytics::Initialize(); }

void GameAnalytics_Handler_Velmora::TrackCustomEvent(const std::string& name) { GameAnalytics::NewDesignEvent(name); }

// The value goes along as the event's number and is not made part of its name.
void GameAnalytics_Handler_Velmora::TrackCustomEvent(const std::string& name, float value) { GameAnalytics::NewDesignEvent(name, value); }
