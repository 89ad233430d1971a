/*
 * Opens, settles and closes the offers to skip levels 2, 4 and 6. `Show` reveals a level's offer
 * and `Skip` asks for its rewarded video; the reward registrations at the end lead from that video
 * to `Success`, which marks the level and reloads the run through `SkipTo`. `Close` is the other
 * way out and ends the run as failed. `kLevels` decides which levels take part, and what must
 * outlive the scene is kept in `Prefs`.
 */
#include "checkpoints/skip_level_manager.h"

#include <algorithm>
#include <string>

#include "checkpoints/save_me.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/scene_manager.h"
#include "platform/sdk/game_analytics/game_analytics.h"
#include "platform/storage/prefs.h"
#include "results/new_lf_manager.h"
#include "services/ads/reward_screens.h"
#include "services/plugin_manager.h"

namespace {

constexpr int kRamps = 18;

struct Level {
  int number;
  RewardType_Velmora video;
};
// Each row needs a matching case in `OfferOf`: `Show` and `Close` dereference its result for a
// listed level without testing it.
const Level kLevels[] = {
    {2, RewardType_Velmora::skipLevel2},
    {4, RewardType_Velmora::skipLevel4},
    {6, RewardType_Velmora::skipLevel6},
};

// The pointer leads into the static table, so callers may keep it. Null, after a logged error, is
// their signal to do nothing.
const Level* Find(int level) {
  for (const Level& l : kLevels)
    if (l.number == level) return &l;
  Log::Error("SkipLevelManager: level " + std::to_string(level) + " has no skip offer");
  return nullptr;
}

void Show(Ref<GameObject>& obj, bool on) {
  if (obj) obj->SetActive(on);
}

}  // namespace

bool SkipLevelManager::IsHardLevel(int level) {
  return std::any_of(std::begin(kLevels), std::end(kLevels), [level](const Level& l) { return l.number == level; });
}

// Gives the address of the member itself, so a listed level yields a non-null pointer even when
// the scene has assigned no offer to it. Null means only that the level has no offer.
Ref<GameObject>* SkipLevelManager::OfferOf(int level) {
  switch (level) {
    case 2: return &videoToSkipLevel2;
    case 4: return &videoToSkipLevel4;
    case 6: return &videoToSkipLevel6;
    default: return nullptr;
  }
}

void SkipLevelManager::Start() {
  inst = this;
  for (const Level& l : kLevels) {
    std::string flag = SaveMeFamily::SkipFlagKey(l.number);
    // Only an absent flag is set, so a level skipped in an earlier session keeps its 1.
    if (!Prefs::HasKey(flag)) Prefs::SetInt(flag, 0);
  }
}

void SkipLevelManager::Show(int level) {
  if (!Find(level)) return;
  ::Show(*OfferOf(level), true);
  GameAnalytics::NewDesignEvent("SkipLevel:ShownSkipLevel" + std::to_string(level));
}

void SkipLevelManager::Skip(int level) {
  const Level* l = Find(level);
  if (!l) return;
  // This only asks for the video. Nothing is unlocked until the reward comes back through
  // `Success`.
  if (PluginManager* pm = PluginManager::Instance.get()) pm->ShowRewardedVideoAd(l->video);
  GameAnalytics::NewDesignEvent("SkipLevel:ClikedSkipLevel" + std::to_string(level));
}

void SkipLevelManager::Success(int level) {
  if (Find(level)) SkipTo(level);
}

// With 5 ramps unlocked, skipping level 2 stores 6 as both the unlocked count and the selected
// ramp; with 18, min(19, 18) stays at 18. `level` picks the flag and has no part in choosing the
// ramp.
void SkipLevelManager::SkipTo(int level) {
  Prefs::SetInt(SaveMeFamily::SkipFlagKey(level), 1);
  // The newest ramp, whatever ramp was being played; all 18 unlocked replays the last one.
  int unlocked = std::min(Prefs::GetInt("TotalRampsUnlocked") + 1, kRamps);
  Prefs::SetInt("TotalRampsUnlocked", unlocked);
  Prefs::SetInt("SelectedRamp", unlocked);
  SceneManager::LoadScene("GamePlay");
}

void SkipLevelManager::Close() {
  for (const Level& l : kLevels) ::Show(*OfferOf(l.number), false);
  // The run has ended: a continue popup still open from the same catch goes too, so nothing
  // can put the vehicle back under the level-failed page.
  SaveMeCheckpoint::HideAllPopups();
  // Marked failed first, so the run's goal and fail zones stay closed.
  Prefs::SetInt("IsFailed", 1);
  if (NewLfManager::inst) NewLfManager::inst->ShowLF();
  else Log::Error("SkipLevelManager: the scene has no level-failed screen");
  GameAnalytics::NewDesignEvent("SkipLevel:ClosedSkipLevel");
}

static const bool registered = [] {
  Registry::Class<SkipLevelManager>("SkipLevelManager")
      .Static("inst", &SkipLevelManager::inst)
      .Field("videoToSkipLevel2", &SkipLevelManager::videoToSkipLevel2)
      .Field("videoToSkipLevel4", &SkipLevelManager::videoToSkipLevel4)
      .Field("videoToSkipLevel6", &SkipLevelManager::videoToSkipLevel6)
      .Op("ShowLevel2Skip", &SkipLevelManager::ShowLevel2Skip)
      .Op("ShowLevel4Skip", &SkipLevelManager::ShowLevel4Skip)
      .Op("ShowLevel6Skip", &SkipLevelManager::ShowLevel6Skip)
      .Op("SkipLevel2", &SkipLevelManager::SkipLevel2)
      .Op("SkipLevel4", &SkipLevelManager::SkipLevel4)
      .Op("SkipLevel6", &SkipLevelManager::SkipLevel6)
      .Op("SkipLevel2Success", &SkipLevelManager::SkipLevel2Success)
      .Op("SkipLevel4Success", &SkipLevelManager::SkipLevel4Success)
      .Op("SkipLevel6Success", &SkipLevelManager::SkipLevel6Success)
      .Op("Close", &SkipLevelManager::Close);
  // Each video must be paired with the handler of the level that `kLevels` lists it for, or
  // watching it would skip a different level.
  RewardScreens::Register(RewardType_Velmora::skipLevel2, SkipLevelManager::inst, &SkipLevelManager::SkipLevel2Success);
  RewardScreens::Register(RewardType_Velmora::skipLevel4, SkipLevelManager::inst, &SkipLevelManager::SkipLevel4Success);
  RewardScreens::Register(RewardType_Velmora::skipLevel6, SkipLevelManager::inst, &SkipLevelManager::SkipLevel6Success);
  return true;
}();
