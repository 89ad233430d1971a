/*
 * Adapts four analytics SDKs to components, mostly by passing calls straight through. Each Awake
 * publishes the instance that callers look up; engine analytics and GameAnalytics start their SDKs
 * in Start, while Facebook waits for an explicit Initialize. The Crashlytics component also
 * handles crash reports left by earlier runs: Start queues their uploads and Update pumps the
 * reporter each frame.
 */
#include "services/analytics_sinks_velmora.h"

#include "platform/core/registry.h"
#include "platform/sdk/crashlytics/crash_reporter.h"
#include "platform/sdk/crashlytics/crashlytics.h"
#include "platform/sdk/engine_analytics/engine_analytics.h"
#include "platform/sdk/facebook/facebook_sdk.h"
#include "platform/sdk/game_analytics/game_analytics.h"
#include "services/main_thread.h"

namespace {
const bool registered = [] {
  Registry::Class<CrashlyticsHandler_Velmora>("CrashlyticsHandler_Velmora")
      .Static("Instance", &CrashlyticsHandler_Velmora::Instance)
      .Field("CrashReportURL", &CrashlyticsHandler_Velmora::CrashReportURL);
  Registry::Class<FacebookHandler_Velmora>("FacebookHandler_Velmora").Static("Instance", &FacebookHandler_Velmora::Instance);
  Registry::Class<EngineAnalyticsHandler_Velmora>("EngineAnalyticsHandler_Velmora")
      .Static("Instance", &EngineAnalyticsHandler_Velmora::Instance);
  Registry::Class<GameAnalytics_Handler_Velmora>("GameAnalytics_Handler_Velmora")
      .Static("Instance", &GameAnalytics_Handler_Velmora::Instance);
  return true;
}();
}  // namespace

void CrashlyticsHandler_Velmora::Awake() { Instance = this; }

void CrashlyticsHandler_Velmora::Start() {
  // The crash SDK hands each report of an earlier run to the main thread, which sends it.
  if (CrashReportURL.empty()) return;
  // A local copy for the lambdas, which may run after Start has returned and so hold no pointer to
  // this component.
  std::string url = CrashReportURL;
  CrashReporter::ForEachPending([url](const std::string& path) {
    // The path travels as a Value argument and becomes text again for the upload.
    MainThread::Call([url](const Value& report) { CrashReporter::Upload(report.AsString(), url); }, Value(path));
  });
}

void CrashlyticsHandler_Velmora::Update() { CrashReporter::Pump(); }

void CrashlyticsHandler_Velmora::TrackCustomEvent(const std::string& name, const std::map<std::string, std::string>& attributes) {
  Crashlytics::LogCustomEvent(name, attributes);
}

void FacebookHandler_Velmora::Awake() { Instance = this; }

void FacebookHandler_Velmora::Initialize() { FacebookSdk::Init(); }

// With the 1 that SetReachedPage passes as valueToSum, the sum of an event's values equals its
// count.
void FacebookHandler_Velmora::LogEvent(const std::string& name, float valueToSum, const std::map<std::string, int64_t>& parameters) {
  FacebookSdk::LogAppEvent(name, valueToSum, parameters);
}

void EngineAnalyticsHandler_Velmora::Awake() { Instance = this; }

void EngineAnalyticsHandler_Velmora::Start() { EngineAnalytics::Register(); }

void EngineAnalyticsHandler_Velmora::TrackEvent(const std::string& name, const std::map<std::string, int64_t>& parameters) {
  EngineAnalytics::CustomEvent(name, parameters);
}

void GameAnalytics_Handler_Velmora::Awake() { Instance = this; }

void GameAnalytics_Handler_Velmora::Start() { GameAnalytics::Initialize(); }

void GameAnalytics_Handler_Velmora::TrackCustomEvent(const std::string& name) { GameAnalytics::NewDesignEvent(name); }

// Kept apart from the overload without a value, so a page without a level is sent with none rather
// than as 0.
void GameAnalytics_Handler_Velmora::TrackCustomEvent(const std::string& name, float value) { GameAnalytics::NewDesignEvent(name, value); }
