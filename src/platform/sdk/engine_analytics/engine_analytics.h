#pragma once
// The engine vendor's analytics service: custom events with integer parameters, queued and
// uploaded under the sink "EngineAnalytics". An empty event name is an argument error and is not
// sent.
#include <cstdint>
#include <map>
#include <string>

enum class AnalyticsResult { Ok = 0, NotInitialized = 1, InvalidData = 2 };

class EngineAnalytics {
 public:
  static void Register();
  static bool IsRegistered();
  static AnalyticsResult CustomEvent(const std::string& name, const std::map<std::string, int64_t>& parameters);
  static void Reset();
};
