#pragma once
// Reached pages: named moments (a Page, or a name a screen chooses), optionally with a level
// number, sent at once to the four sinks in order: Crashlytics, Facebook, the engine vendor's
// analytics and GameAnalytics. It also keeps the sinks' uploads moving, once a frame.
#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "services/services_types.h"

class AnalyticsHandler_Velmora : public Component {
 public:
  static inline Ref<AnalyticsHandler_Velmora> Instance;
  Page ReachedPage = Page::None;  // no operation changes it
  std::string CollectorURL;       // where the sinks upload; empty keeps their events queued

  void Awake() override;
  void Update() override;

  void SetReachedPage(Page page);
  void SetReachedPage(Page page, int levelNo);
  void SetReachedPage(const std::string& page);
  void SetReachedPage(const std::string& page, int levelNo);

  static std::string PageName(Page page);
};
