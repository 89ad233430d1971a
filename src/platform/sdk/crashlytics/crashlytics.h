#pragma once
// The crash SDK's event log: custom events with text attributes, queued and uploaded to the
// collector under the sink "Crashlytics". Crash reports themselves are CrashReporter's.
#include <map>
#include <string>

class Crashlytics {
 public:
  static void LogCustomEvent(const std::string& name, const std::map<std::string, std::string>& attributes);
};
