/*
 * Turns each analytics call into a record tagged with its SDK and kind, hands it to
 * AnalyticsEvents, then writes a matching log line. Design events carry an id and perhaps a value,
 * progression events a status name.
 */
#include "platform/game_analytics.h"

#include "platform/analytics_events.h"
#include "platform/log.h"

const char* GameAnalytics::StatusName(GAProgressionStatus status) {
  switch (status) {
    case GAProgressionStatus::Undefined: return "Undefined";
    case GAProgressionStatus::Start: return "Start";
    case GAProgressionStatus::Complete: return "Complete";
    case GAProgressionStatus::Fail: return "Fail";
    case GAProgressionStatus::Tutorial: return "Tutorial";
  }
  // Reached only by a number cast to the enum that matches no enumerator.
  return "Undefined";
}

void GameAnalytics::NewDesignEvent(const std::string& eventId) {
  AnalyticsEvents::Record(Value::Record{{"sdk", "GameAnalytics"}, {"kind", "design"}, {"id", eventId}});
  Log::Info("GameAnalytics design event " + eventId);
}

void GameAnalytics::NewDesignEvent(const std::string& eventId, float value) {
  // The float is stored as a double, while the log line shows six decimals: 0.5 is logged as
  // "0.500000".
  AnalyticsEvents::Record(Value::Record{{"sdk", "GameAnalytics"}, {"kind", "design"}, {"id", eventId}, {"value", value}});
  Log::Info("GameAnalytics design event " + eventId + " " + std::to_string(value));
}

void GameAnalytics::NewProgressionEvent(GAProgressionStatus status, const std::string& progression) {
  AnalyticsEvents::Record(Value::Record{
      {"sdk", "GameAnalytics"}, {"kind", "progression"}, {"status", StatusName(status)}, {"id", progression}});
  Log::Info(std::string("GameAnalytics progression event ") + StatusName(status) + " " + progression);
}
