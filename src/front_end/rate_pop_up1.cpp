/*
 * Takes a star rating and then moves the player on to the next run. A star press stores the count
 * in ratecount and reveals the rate button, whose handler reads that count to choose between the
 * store rating and a polite close. Both that handler and the close button end in LeaveForNextRamp.
 */
#include "front_end/rate_pop_up1.h"

#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/core/scene_manager.h"
#include "platform/sdk/game_analytics/game_analytics.h"
#include "platform/storage/prefs.h"
#include "platform/ui/graphic.h"
#include "services/plugin_manager.h"

namespace {
void SetAlpha(const Ref<GameObject>& star, float alpha) {
  if (!star) return;
  if (auto* image = star->GetComponent<Image>()) image->color.a = alpha;
}
}  // namespace

// Clearing all the stars first lets a lower second pick work: after 5, a pick of 3 leaves stars 0
// to 2 opaque and the other two transparent.
void RatePopUp1::OnStarsClicked(int num) {
  for (auto& star : Stars) SetAlpha(star, 0);
  ratecount = num;
  for (int i = 0; i < num && i < static_cast<int>(Stars.size()); ++i) SetAlpha(Stars[i], 1);
  if (RateBtn) RateBtn->SetActive(true);
}

void RatePopUp1::RateBtnClicked() {
  const char* event = "LC:RateNoThanks";
  if (ratecount >= 4) {
    if (auto* pm = PluginManager::Instance.get()) pm->RateUS();
    event = "LC:RateGame";
  }
  LeaveForNextRamp(event);
  PluginManager::MarkGameRated();
}

void RatePopUp1::CloseRate() { LeaveForNextRamp("LC:RateNoThanks"); }

void RatePopUp1::LeaveForNextRamp(const char* event) {
  gameObject->SetActive(false);
  GameAnalytics::NewDesignEvent(event);
  // Stored before the scene load, so GamePlay starts with the highest unlocked ramp already
  // selected.
  Prefs::SetInt("SelectedRamp", Prefs::GetInt("TotalRampsUnlocked", 1));
  SceneManager::LoadScene("GamePlay");
}

static const bool registered = [] {
  Registry::Class<RatePopUp1>("RatePopUp1")
      .Field("Stars", &RatePopUp1::Stars)
      .Field("RateBtn", &RatePopUp1::RateBtn)
      .Field("ratecount", &RatePopUp1::ratecount)
      .Op("OnStarsClicked", &RatePopUp1::OnStarsClicked)
      .Op("RateBtnClicked", &RatePopUp1::RateBtnClicked)
      .Op("CloseRate", &RatePopUp1::CloseRate);
  return true;
}();
