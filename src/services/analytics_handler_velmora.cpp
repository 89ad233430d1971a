/*
 * Fans one reached page out to four analytics sinks and drives their upload queue every frame. The
 * Page overloads turn the value into its name and pass it to the string overloads, which do the
 * sending. Each sink is looked up through its own Instance and skipped when absent, so one missing
 * sink does not hold back the others.
 */
#include "services/analytics_handler_velmora.h"

#include "platform/core/registry.h"
#include "platform/sdk/analytics_queue.h"
#include "services/crashlytics_handler_velmora.h"
#include "services/engine_analytics_handler_velmora.h"
#include "services/facebook_handler_velmora.h"
#include "services/game_analytics_handler_velmora.h"

namespace {
const bool registered = [] {
  Registry::Class<AnalyticsHandler_Velmora>("AnalyticsHandler_Velmora")
      .Static("Instance", &AnalyticsHandler_Velmora::Instance)
      .Field("ReachedPage", &AnalyticsHandler_Velmora::ReachedPage)
      .Field("CollectorURL", &AnalyticsHandler_Velmora::CollectorURL);
  return true;
}();

// The attribute Crashlytics gets for a page without a level: key and value the same word.
constexpr const char* kPlaceholder = "reached";
}  // namespace

void AnalyticsHandler_Velmora::Awake() {
  Instance = this;
  AnalyticsQueue::SetCollector(CollectorURL);
}

void AnalyticsHandler_Velmora::Update() {
  // Set again each frame so that a changed CollectorURL applies before the next pump.
  AnalyticsQueue::SetCollector(CollectorURL);
  AnalyticsQueue::PumpAll();
}

std::string AnalyticsHandler_Velmora::PageName(Page page) {
  switch (page) {
    case Page::Menu_Page: return "Menu_Page";
    case Page::Game_Page: return "Game_Page";
    case Page::Level_Completed: return "Level_Completed";
    case Page::Level_Failed: return "Level_Failed";
    case Page::Pause_To_Home: return "Pause_To_Home";
    case Page::Revive_Clicked: return "Revive_Clicked";
    case Page::Revive_Success: return "Revive_Success";
    case Page::VelmoraAd_Clicked: return "VelmoraAd_Clicked";
    case Page::None: return "None";
  }
  // Reached by a value that matches no case above.
  return "None";
}

void AnalyticsHandler_Velmora::SetReachedPage(Page page) { SetReachedPage(PageName(page)); }

void AnalyticsHandler_Velmora::SetReachedPage(Page page, int levelNo) { SetReachedPage(PageName(page), levelNo); }

void AnalyticsHandler_Velmora::SetReachedPage(const std::string& page) {
  if (auto* c = CrashlyticsHandler_Velmora::Instance.get()) c->TrackCustomEvent(page, {{kPlaceholder, kPlaceholder}});
  if (auto* f = FacebookHandler_Velmora::Instance.get()) f->LogEvent(page, 1.0f, {});
  if (auto* e = EngineAnalyticsHandler_Velmora::Instance.get()) e->TrackEvent(page, {});
  if (auto* g = GameAnalytics_Handler_Velmora::Instance.get()) g->TrackCustomEvent(page);
}

// The page name is also the parameter key. Level_Completed with level 7 sends Crashlytics the pair
// Level_Completed and "7" as text, Facebook and the engine analytics the number 7, and
// GameAnalytics 7.0 as the event's value; Facebook's value to sum stays 1.
void AnalyticsHandler_Velmora::SetReachedPage(const std::string& page, int levelNo) {
  if (auto* c = CrashlyticsHandler_Velmora::Instance.get()) c->TrackCustomEvent(page, {{page, std::to_string(levelNo)}});
  if (auto* f = FacebookHandler_Velmora::Instance.get()) f->LogEvent(page, 1.0f, {{page, levelNo}});
  if (auto* e = EngineAnalyticsHandler_Velmora::Instance.get()) e->TrackEvent(page, {{page, levelNo}});
  if (auto* g = GameAnalytics_Handler_Velmora::Instance.get()) g->TrackCustomEvent(page, static_cast<float>(levelNo));
}
