#pragma once
// The four analytics sink adapters of the services layer, each over its SDK stand-in, each with
// its single instance.
#include <map>
#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"

class CrashlyticsHandler_Velmora : public Component {
 public:
  static inline Ref<CrashlyticsHandler_Velmora> Instance;
  std::string CrashReportURL;  // where pending crash reports go at start; empty keeps them

  void Awake() override;
  void Start() override;
  void Update() override;
  void TrackCustomEvent(const std::string& name, const std::map<std::string, std::string>& attributes);
};

class FacebookHandler_Velmora : public Component {
 public:
  static inline Ref<FacebookHandler_Velmora> Instance;

  void Awake() override;
  // Started by the façade once the configuration is loaded; app events before it are dropped.
  void Initialize();
  void LogEvent(const std::string& name, float valueToSum, const std::map<std::string, int64_t>& parameters);
};

class EngineAnalyticsHandler_Velmora : public Component {
 public:
  static inline Ref<EngineAnalyticsHandler_Velmora> Instance;

  void Awake() override;
  void Start() override;
  void TrackEvent(const std::string& name, const std::map<std::string, int64_t>& parameters);
};

class GameAnalytics_Handler_Velmora : public Component {
 public:
  static inline Ref<GameAnalytics_Handler_Velmora> Instance;

  void Awake() override;
  void Start() override;
  void TrackCustomEvent(const std::string& name);
  void TrackCustomEvent(const std::string& name, float value);
};
