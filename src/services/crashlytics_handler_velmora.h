#pragma once
// The crash SDK's side of the services layer: the Crashlytics analytics sink, and at start the
// hand-over of the crash reports an earlier run left behind.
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
