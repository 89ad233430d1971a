#pragma once
// The GameAnalytics client as the game screens call it: design events with one id and
// progression events with a status and a name. Every event is recorded in order (the automation
// driver's "events"), logged, appended to the analytics log file and queued for the collector
// under the sink "GameAnalytics".
#include <cstdint>
#include <string>

enum class GAProgressionStatus { Undefined = 0, Start = 1, Complete = 2, Fail = 3, Tutorial = 4 };

class GameAnalytics {
 public:
  static void Initialize();
  static void NewDesignEvent(const std::string& eventId);
  static void NewDesignEvent(const std::string& eventId, float value);
  static void NewProgressionEvent(GAProgressionStatus status, const std::string& progression);
  static const char* StatusName(GAProgressionStatus status);
  // Events are also appended to this file (the game uses "analytics.log" in its data folder);
  // empty: no file. Once it holds kMaxLogBytes it is renamed "<file>.1" and started over.
  static void SetLogFile(const std::string& path);
  static constexpr std::uintmax_t kMaxLogBytes = 1 << 20;
};
