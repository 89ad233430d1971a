#pragma once
// The run's trigger-zone scene with one continue checkpoint of the family, placed as a ramp
// layout places it (a zone of that kind, hanging 10 m over the ground, its restore point 30 m
// away on the ground), the run's popups and skip offers, and a capture of the race's calls.
#include <string>
#include <vector>

#include "checkpoints/checkpoint_screens.h"
#include "checkpoints/remote_respawn.h"
#include "checkpoints/save_me.h"
#include "checkpoints/skip_level_manager.h"
#include "platform/json/json.h"
#include "platform/sdk/game_analytics/analytics_events.h"
#include "platform/ui/button.h"
#include "run/zone_kinds.h"
#include "run/zones/zones_fixture.h"

namespace checkpoints_test {

struct SentCall {
  std::string root;
  std::string method;
  std::vector<float> args;
};

class CheckpointFixture : public zones_test::ZonesFixture {
 protected:
  static constexpr Vector3 kZone{0, 10, 0};
  static constexpr Vector3 kSavePoint{30, 1, 0};

  void SetUp() override {
    ZonesFixture::SetUp();
    AnalyticsEvents::Clear();
    sent.clear();
    RemoteRespawn::SetSender([this](GameObject& root, const std::string& method, const std::vector<float>& args) {
      sent.push_back({root.name, method, args});
    });
  }
  void TearDown() override {
    RemoteRespawn::SetSender(nullptr);
    ZonesFixture::TearDown();
  }

  // Opens the scene with a checkpoint of `member` and the given preferences.
  void LoadCheckpoint(const std::string& member, const std::map<std::string, int>& prefs = {}) {
    Load(
        [member] {
          GameObject* ramps = GameObject::Create("Ramps");
          GameObject* zone = Zone("Checkpoint", kZone, {8, 4, 8});
          zone->transform.SetParent(&ramps->transform);
          Value settings;
          std::string error;
          Json::Parse(R"({"savepoint": [30, 1, 0], "savepointRotation": [0, 90, 0]})", settings, error);
          ZoneKinds::Attach(*zone, member, settings);
          GameObject* canvas = UiFactory::CreateCanvas("CheckpointCanvas");
          BuildCheckpointScreens(canvas, GameObject::Create("MobileControls", canvas), ramps);
        },
        prefs);
    cp = Obj("Checkpoint")->GetComponent<SaveMeCheckpoint>();
    ASSERT_NE(cp, nullptr);
    skip = SkipLevelManager::inst.get();
    ASSERT_NE(skip, nullptr);
  }

  // Drops the car into the checkpoint and waits for the catch to hold it.
  void DropIn() {
    Place({kZone.x, kZone.y + 6, kZone.z});
    ASSERT_TRUE(RunUntil([] { return Prefs::GetInt("saveplayer") == 1; }, 3)) << "the checkpoint never caught the car";
  }
  Rigidbody& Body() const { return *car->GetComponent<Rigidbody>(); }
  bool Frozen() const { return Body().constraints == RigidbodyConstraints::FreezeAll; }
  bool PopupShown() const { return Shown(cp->savemeObj); }
  bool ControlsShown() const { return Shown(cp->controls); }
  bool OfferShown(int level) const {
    return Shown(level == 2 ? skip->videoToSkipLevel2 : level == 4 ? skip->videoToSkipLevel4 : skip->videoToSkipLevel6);
  }
  static void Press(const std::string& name) {
    for (GameObject* obj : GameObject::FindAllByName(name))
      if (auto* button = obj->GetComponent<Button>(); button && button->IsPressable()) {
        button->Press();
        return;
      }
    ADD_FAILURE() << "no pressable button " << name;
  }
  static std::vector<std::string> DesignEvents() {
    std::vector<std::string> ids;
    for (const Value& e : AnalyticsEvents::Since(0))
      if (e["kind"].AsString() == "design") ids.push_back(e["id"].AsString());
    return ids;
  }

  SaveMeCheckpoint* cp = nullptr;
  SkipLevelManager* skip = nullptr;
  std::vector<SentCall> sent;
};

}  // namespace checkpoints_test
