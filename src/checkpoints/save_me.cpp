/*
 * Catches a vehicle that enters a checkpoint, freezes it a moment later and offers the player a
 * way on. Catch sets `holding_` and schedules Freeze, which updates the catch counters and opens
 * the continue popup or a skip offer. From the popup, SavePlayer asks for a video and SavePlayer1
 * puts the vehicle back, while closesave lets it go where it hangs. The members share this code
 * and differ by their row in SaveMeFamily::Rows; the counters and flags are kept in Prefs.
 */
#include "checkpoints/save_me.h"

#include <algorithm>

#include "checkpoints/remote_respawn.h"
#include "checkpoints/skip_level_manager.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/value.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/sdk/game_analytics/game_analytics.h"
#include "platform/storage/prefs.h"
#include "run/char_init.h"
#include "run/enter_start_stunts.h"
#include "run/ramp_layout.h"
#include "run/zone_kinds.h"
#include "run/zone_support.h"
#include "services/ads/reward_screens.h"
#include "services/plugin_manager.h"

using RT = RewardType_Velmora;

namespace {

// A catch on the eighth count opens the level's skip offer instead of the popup.
constexpr int kCatchesPerOffer = 8;

const char* const kLevel2Continue = "SaveMe:SavePlayerForLevel2";
const char* const kLevel2Decline = "SaveMe:CloseSavePlayerForLevel2";
const char* const kLevel5Continue = "SaveMe:SavePlayerForLevel5";
const char* const kLevel5Decline = "SaveMe:CloseSavePlayerForLevel5";
const char* const kLevel7Continue = "SaveMe:SavePlayerForLevel7";
const char* const kLevel7Decline = "SaveMe:CloseSavePlayerForLevel7";

// Holds the checkpoints that have started, for HideAllPopups. Entries can go null, so Start drops
// those and the reader tests each one.
std::vector<Ref<SaveMeCheckpoint>>& Live() {
  static std::vector<Ref<SaveMeCheckpoint>> live;
  return live;
}

void SetFrozen(const Ref<GameObject>& vehicle, bool frozen) {
  if (Rigidbody* rb = vehicle ? vehicle->GetComponent<Rigidbody>() : nullptr)
    rb->constraints = frozen ? RigidbodyConstraints::FreezeAll : RigidbodyConstraints::None;
}

// Climbs to the topmost parent, because the collider that enters may sit on a child while the
// network view is looked up on the root.
GameObject& RootOf(GameObject& obj) {
  Transform* t = &obj.transform;
  while (t->parent()) t = t->parent();
  return *t->gameObject();
}

}  // namespace

const std::vector<SaveMeRow>& SaveMeFamily::Rows() {
  static const std::vector<SaveMeRow> rows = {
      {"SaveMe", {}, {4, 2}, RT::saveme, kLevel2Continue, kLevel2Decline, true},
      {"SaveMe1", {2}, {4}, RT::saveme1, kLevel2Continue, kLevel2Decline, false},
      {"SaveMe2", {2}, {4}, RT::saveme2, kLevel2Continue, kLevel2Decline, false},
      {"SaveMe3", {2}, {4}, RT::saveme3, kLevel2Continue, kLevel2Decline, false},
      {"SaveMe4", {6}, {6}, RT::saveme4, kLevel5Continue, kLevel5Decline, false},
      {"SaveMe5", {6}, {2}, RT::saveme5, kLevel7Continue, kLevel7Decline, true},
      {"SaveMe6", {6}, {2}, RT::saveme6, kLevel7Continue, kLevel7Decline, true},
      {"SaveMe7", {6}, {2}, RT::saveme7, kLevel7Continue, kLevel7Decline, true},
      {"SaveMe8", {6}, {6}, RT::saveme8, kLevel7Continue, kLevel7Decline, true},
      {"Save9", {}, {4, 2}, RT::saveme9, kLevel2Continue, kLevel2Decline, true},
  };
  return rows;
}

// An unknown name is logged and gets the first row, that of SaveMe, so the caller has a usable row
// either way.
const SaveMeRow& SaveMeFamily::Row(const std::string& member) {
  const auto& rows = Rows();
  auto it = std::find_if(rows.begin(), rows.end(), [&](const SaveMeRow& r) { return member == r.member; });
  if (it != rows.end()) return *it;
  Log::Error("SaveMe: no checkpoint member named " + member);
  return rows.front();
}

std::string SaveMeFamily::CounterKey(int level) { return "countForFailLevel" + std::to_string(level); }
std::string SaveMeFamily::SkipFlagKey(int level) { return "isSkippedLevel" + std::to_string(level); }

SaveMeCheckpoint::SaveMeCheckpoint(const std::string& member) : row_(SaveMeFamily::Row(member)) {}

void SaveMeCheckpoint::Start() {
  Publish();
  auto& live = Live();
  live.erase(std::remove_if(live.begin(), live.end(), [](const Ref<SaveMeCheckpoint>& c) { return !c; }), live.end());
  live.emplace_back(this);
  Prefs::SetInt("saveplayer", 0);
  // Only a missing counter starts at 0; a count already in the store is kept, so starting the
  // scene again does not lose catches.
  for (int level : row_.startLevels)
    if (!Prefs::HasKey(SaveMeFamily::CounterKey(level))) Prefs::SetInt(SaveMeFamily::CounterKey(level), 0);
}

// Members that do not follow the race catch the player in either mode, whatever IsCompleted says.
// The others catch only outside a race and while IsCompleted is 0; in a race they send a respawn
// for whatever object entered, with no tag check, and open no popup.
void SaveMeCheckpoint::OnTriggerEnter(Collider& other) {
  bool player = ZoneSupport::Tagged(other, "Player");
  if (!row_.followsRace) {
    if (player) Catch();
    return;
  }
  bool race = Prefs::GetInt("IsPlayingMultiPlayerMode") == 1;
  if (!race && player && Prefs::GetInt("IsCompleted") == 0) Catch();
  if (race && other.gameObject) {
    Vector3 restore = savepoint ? savepoint->transform.position() : transform().position();
    RemoteRespawn::Send(RootOf(*other.gameObject), restore);
  }
}

void SaveMeCheckpoint::Catch() {
  // A vehicle's colliders arrive one by one; they are the same fall and count once.
  if (holding_) return;
  // SavePlayer1 and closesave clear this; until then further entries are ignored.
  holding_ = true;
  // Without a CharInit the vehicle is null, and the freeze and restore steps pass over it.
  player = CharInit::_inst ? CharInit::_inst->playerVehicle : Ref<GameObject>();
  Invoke("Freeze", 0.1f, [this] { Freeze(); });
  Prefs::SetInt("saveplayer", 1);
}

void SaveMeCheckpoint::Freeze() {
  for (int level : row_.countedLevels) {
    const std::string counter = SaveMeFamily::CounterKey(level);
    int skipped = Prefs::GetInt(SaveMeFamily::SkipFlagKey(level));
    // With a stored count of 7 and no skip, the count becomes 8, so it goes back to 0 and the
    // offer opens; with 3 it becomes 4 and the popup opens. Once the level's skip flag is above 0
    // the counter is held at 0, so its catches open the popup.
    if (skipped == 0) Prefs::SetInt(counter, Prefs::GetInt(counter) + 1);
    if (skipped > 0) Prefs::SetInt(counter, 0);
    int count = Prefs::GetInt(counter);
    // A count found past eight (a damaged or edited store) is the eighth catch too, so the
    // player is never left hanging with neither the popup nor the offer.
    if (count >= kCatchesPerOffer) {
      Prefs::SetInt(counter, 0);
      if (SkipLevelManager::inst) {
        SkipLevelManager::inst->Show(level);
        // Passes over the popup for this level only; a row that counts two levels can still open
        // it through the other one.
        continue;
      }
      Log::Error("SaveMe: the scene has no skip offers; the continue popup opens instead");
    }
    ZoneSupport::Show(savemeObj, true);
  }
  SetFrozen(player, true);
  ZoneSupport::Show(controls, false);
  // Hanging still is not landing the stunt: the stunt starts again when the vehicle, put back
  // before the kicker, takes it again.
  EnterStartStunts::startedstunts = false;
}

// Only asks for the video and reports the choice. The vehicle stays frozen until SavePlayer1,
// which RegisterMember ties to this row's video.
void SaveMeCheckpoint::SavePlayer() {
  if (PluginManager* pm = PluginManager::Instance.get()) pm->ShowRewardedVideoAd(row_.video);
  GameAnalytics::NewDesignEvent(row_.continueEvent);
}

void SaveMeCheckpoint::SavePlayer1() {
  holding_ = false;
  ZoneSupport::Show(savemeObj, false);
  if (player) {
    SetFrozen(player, false);
    // Without a savepoint the vehicle is let go where it hangs. The teleport is announced once
    // both position and rotation are set.
    if (savepoint) {
      player->transform.SetPosition(savepoint->transform.position());
      player->transform.SetRotation(savepoint->transform.rotation());
      Engine::Get().NotifyTeleported(*player);
    }
  }
  ZoneSupport::Show(controls, true);
}

void SaveMeCheckpoint::closesave() {
  holding_ = false;
  ZoneSupport::Show(savemeObj, false);
  // Let go where it hangs: it falls on from there; the controls stay hidden.
  if (CharInit::_inst) SetFrozen(CharInit::_inst->playerVehicle, false);
  GameAnalytics::NewDesignEvent(row_.declineEvent);
}

// Touches nothing but the popups: a frozen vehicle stays frozen and `holding_` stays set.
void SaveMeCheckpoint::HideAllPopups() {
  for (auto& c : Live())
    if (c) ZoneSupport::Show(c->savemeObj, false);
}

void SaveMe1::SkipLevel() {
  if (PluginManager* pm = PluginManager::Instance.get()) pm->ShowRewardedVideoAd(RT::skipLevel2);
  GameAnalytics::NewDesignEvent("SaveMe:SavePlayerForLevel2");
}

void SaveMe1::SkipLevel1() {
  ZoneSupport::Show(videoToSkipLevel, false);
  SkipLevelManager::SkipTo(2);
}

namespace {

// A checkpoint placed in a ramp layout: {"kind": "SaveMe1", "savepoint": [x, y, z],
// "savepointRotation": [pitch, yaw, roll]}; the restore point is the zone's child "SavePoint".
template <class M>
void AttachFromLayout(GameObject& zone, const Value& settings) {
  auto* cp = zone.AddComponent<M>();
  GameObject* point = GameObject::Create("SavePoint", &zone);
  Vector3 pos = zone.transform.position(), euler;
  if (!RampLayout::ReadVector(settings["savepoint"], pos))
    Log::Error("Ramp layout: checkpoint " + zone.name + " has no savepoint; it restores to its own place");
  // The rotation is optional: unlike the savepoint, a missing one is not logged.
  RampLayout::ReadVector(settings["savepointRotation"], euler);
  point->transform.SetPosition(pos);
  point->transform.SetEulerAngles(euler);
  cp->savepoint = point;
}

template <class M>
void RegisterMember() {
  using Op = void (M::*)();
  using Obj = Ref<GameObject>;
  // These methods and fields are inherited, so &M::Freeze has the base class's member type; the
  // casts and the explicit field types turn each into a member of M for the registry.
  Registry::Class<M>(M::kMember)
      .Static("inst", &M::inst)
      .template Field<Obj>("savemeObj", &M::savemeObj)
      .template Field<Obj>("player", &M::player)
      .template Field<Obj>("savepoint", &M::savepoint)
      .template Field<Obj>("controls", &M::controls)
      .Op("Freeze", static_cast<Op>(&M::Freeze))
      .Op("SavePlayer", static_cast<Op>(&M::SavePlayer))
      .Op("SavePlayer1", static_cast<Op>(&M::SavePlayer1))
      .Op("closesave", static_cast<Op>(&M::closesave));
  RewardScreens::Register<M>(SaveMeFamily::Row(M::kMember).video, M::inst, &M::SavePlayer1);
  ZoneKinds::Add(M::kMember, AttachFromLayout<M>);
}

const bool registered = [] {
  RegisterMember<SaveMe>();
  RegisterMember<SaveMe1>();
  RegisterMember<SaveMe2>();
  RegisterMember<SaveMe3>();
  RegisterMember<SaveMe4>();
  RegisterMember<SaveMe5>();
  RegisterMember<SaveMe6>();
  RegisterMember<SaveMe7>();
  RegisterMember<SaveMe8>();
  RegisterMember<Save9>();
  // RegisterMember names only what the members share, so SaveMe1's own field and calls are
  // registered here.
  Registry::Class<SaveMe1>("SaveMe1")
      .Field("videoToSkipLevel", &SaveMe1::videoToSkipLevel)
      .Op("SkipLevel", &SaveMe1::SkipLevel)
      .Op("SkipLevel1", &SaveMe1::SkipLevel1);
  return true;
}();

}  // namespace
