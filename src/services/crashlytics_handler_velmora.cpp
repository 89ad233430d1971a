/*
 * Ties the crash SDK to the game: Start sends off pending crash reports, Update pumps the reporter
 * once a frame, and custom events pass straight through to Crashlytics. Awake publishes the
 * component as Instance.
 */
#include "services/crashlytics_handler_velmora.h"

#include "platform/core/registry.h"
#include "platform/sdk/crashlytics/crash_reporter.h"
#include "platform/sdk/crashlytics/crashlytics.h"
#include "services/main_thread.h"

namespace {
const bool registered = [] {
  Registry::Class<CrashlyticsHandler_Velmora>("CrashlyticsHandler_Velmora")
      .Static("Instance", &CrashlyticsHandler_Velmora::Instance)
      .Field("CrashReportURL", &CrashlyticsHandler_Velmora::CrashReportURL);
  return true;
}();
}  // namespace

void CrashlyticsHandler_Velmora::Awake() { Instance = this; }

void CrashlyticsHandler_Velmora::Start() {
  // The crash SDK hands each report of an earlier run to the main thread, which sends it.
  if (CrashReportURL.empty()) return;
  // The callbacks below hold a copy of the address and not the component, so a report still queued
  // for the main thread can be sent after the component is gone.
  std::string url = CrashReportURL;
  CrashReporter::ForEachPending([url](const std::string& path) {
    MainThread::Call([url](const Value& report) { CrashReporter::Upload(report.AsString(), url); }, Value(path));
  });
}

void CrashlyticsHandler_Velmora::Update() { CrashReporter::Pump(); }

void CrashlyticsHandler_Velmora::TrackCustomEvent(const std::string& name, const std::map<std::string, std::string>& attributes) {
  Crashlytics::LogCustomEvent(name, attributes);
}
