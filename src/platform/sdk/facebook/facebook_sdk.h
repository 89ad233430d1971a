#pragma once
// The Facebook SDK's app events: a name, a value to sum and integer parameters, queued and
// uploaded under the sink "Facebook". Until Init has run, events are dropped, as the real SDK does.
#include <cstdint>
#include <map>
#include <string>

class FacebookSdk {
 public:
  static void Init();
  static bool IsInitialized();
  static void LogAppEvent(const std::string& name, float valueToSum, const std::map<std::string, int64_t>& parameters);
  static void Reset();  // back to not initialized, for tests
};
