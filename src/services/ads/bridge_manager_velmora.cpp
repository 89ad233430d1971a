/*
 * Pays the player for a finished rewarded video. PluginManager stores the placement when the video
 * is shown; once it has ended, the handler here lifts a pause, asks for the next video and looks
 * the placement up in a table. Coins are added to the saved cash directly, the other paying
 * placements go through RewardScreens::Pay, and a video closed early only leads to the next
 * request.
 */
#include "services/ads/bridge_manager_velmora.h"

#include <iterator>

#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/time.h"
#include "platform/storage/prefs.h"
#include "services/ads/reward_screens.h"
#include "services/plugin_manager.h"

namespace {

const bool registered = [] {
  Registry::Class<BridgeManager_Velmora>("BridgeManager_Velmora")
      .Static("Instance", &BridgeManager_Velmora::Instance)
      .Op("MainThreadOnRewardedFinished", &BridgeManager_Velmora::MainThreadOnRewardedFinished)
      .Op("OnRewardVideoMiddleClosed", &BridgeManager_Velmora::OnRewardVideoMiddleClosed);
  return true;
}();

// Every placement by value: its name and the screen operation that pays it (none: pays nothing).
struct Row {
  const char* member;
  // Only tested for null and printed in the warning; the payout itself is chosen by the placement,
  // so editing this text changes no reward.
  const char* pays;
};
// A row's position is the placement's numeric value, so the rows must keep the order of
// RewardType_Velmora; one inserted in the middle would shift the payouts after it. Row 3, for
// example, is Coins.
const Row kRewards[] = {
    {"Revive", nullptr},
    {"DoubleReward", "NewLcManager.DoubleReward"},
    {"Hammer", nullptr},
    {"Coins", "cash + 1000"},
    {"levelClearDoubleCash", "NewLcManager.LevelClearDoubleCash"},
    {"LuckyReward", "NewLcManager.LuckyReward"},
    {"skipLevel2", "SkipLevelManager.SkipLevel2Success"},
    {"skipLevel4", "SkipLevelManager.SkipLevel4Success"},
    {"skipLevel6", "SkipLevelManager.SkipLevel6Success"},
    {"saveme9", "Save9.SavePlayer1"},
    {"saveme", "SaveMe.SavePlayer1"},
    {"saveme1", "SaveMe1.SavePlayer1"},
    {"saveme2", "SaveMe2.SavePlayer1"},
    {"saveme3", "SaveMe3.SavePlayer1"},
    {"saveme4", "SaveMe4.SavePlayer1"},
    {"saveme5", "SaveMe5.SavePlayer1"},
    {"saveme6", "SaveMe6.SavePlayer1"},
    {"saveme7", "SaveMe7.SavePlayer1"},
    {"saveme8", "SaveMe8.SavePlayer1"},
    {"saveme10", nullptr},
    {"TempLevel", "SelectRamp.TempLevelReward"},
    {"challengetime", "Timer.AddTime1"},
    {"vehicleVideo", "PurchaseChecr.VideoWatched"},
};

const Row* RowOf(RewardType_Velmora placement) {
  // A negative value turns into a huge index here, so the single bound rejects it along with
  // values from 23 up.
  auto i = static_cast<std::size_t>(placement);
  return i < std::size(kRewards) ? &kRewards[i] : nullptr;
}

}  // namespace

void BridgeManager_Velmora::Awake() { Instance = this; }

std::string BridgeManager_Velmora::MemberName(RewardType_Velmora placement) {
  const Row* row = RowOf(placement);
  return row ? row->member : std::to_string(static_cast<int>(placement));
}

void BridgeManager_Velmora::MainThreadOnRewardedFinished() {
  // A video shown over a paused screen resumes the game.
  if (Time::timeScale == 0) Time::timeScale = 1;
  PluginManager* plugin = PluginManager::Instance.get();
  if (plugin) plugin->RequestRewardedVideoAd();
  // Without the façade the placement falls back to Revive, whose row pays nothing.
  RewardType_Velmora placement = plugin ? plugin->RewardPlacement : RewardType_Velmora::Revive;
  Log::Error("On Rewarded Video Finished:::" + MemberName(placement));
  const Row* row = RowOf(placement);
  if (!row || !row->pays) return;
  if (placement == RewardType_Velmora::Coins) {
    Prefs::SetInt("VudozUdopAvailCash", Prefs::GetInt("VudozUdopAvailCash", 0) + 1000);
    return;
  }
  if (!RewardScreens::Pay(placement))
    Log::Warning(std::string("Reward ") + row->member + ": the screen of " + row->pays + " is gone; nothing paid");
}

void BridgeManager_Velmora::OnRewardVideoMiddleClosed() {
  if (PluginManager::Instance) PluginManager::Instance->RequestRewardedVideoAd();
}
