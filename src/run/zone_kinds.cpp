#include "run/zone_kinds.h"

#include <functional>
#include <map>
#include <utility>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/mesh/pickup_model.h"
#include "platform/render/blast_effect.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_system.h"
#include "platform/ui/ui_factory.h"
#include "results/challenge_mode_lc_controller.h"
#include "run/call_level_complete.h"
#include "run/char_fail.h"
#include "run/cameras/set_cam_values.h"
#include "run/collectings.h"
#include "run/complete_trigger_checker.h"
#include "run/enter_start_stunts.h"
#include "run/explosion.h"
#include "run/fail_trigger_checket.h"
#include "run/final_collect.h"
#include "run/init_trigger.h"
#include "run/make_animtrue.h"
#include "run/un_freeze.h"
#include "run/scenery/axis_rotator.h"

namespace {

float Number(const Value& settings, const char* key, float fallback) {
  return settings[key].IsNumber() ? static_cast<float>(settings[key].AsDouble()) : fallback;
}

void Pickup(GameObject& z) {
  auto* look = z.AddComponent<MeshRenderer>();
  look->shape = MeshShape::Mesh;
  look->mesh = PickupModel::Star();
  look->size = {1.5f, 1.5f, 1.5f};
  look->material.color = {1, 0.82f, 0.1f, 1};
  z.AddComponent<AxisRotator>()->Axis = {0, 120, 0};
  GameObject* burst = GameObject::Create("Burst", &z);
  burst->SetActive(false);
  auto* sparks = burst->AddComponent<ParticleSystem>();
  sparks->loop = false;
  sparks->burst = 30;
  sparks->emissionRate = 0;
  sparks->lifetime = 1;
  sparks->startColor = {1, 0.9f, 0.3f, 1};
  z.AddComponent<collectings>();
}

// The object named `name` among the zone's ramp pieces (the ramp's scenery), at any depth.
GameObject* Piece(GameObject* under, const std::string& name) {
  if (!under) return nullptr;
  for (auto& child : under->children()) {
    if (child->name == name) return child.get();
    if (GameObject* deeper = Piece(child.get(), name)) return deeper;
  }
  return nullptr;
}

// The black page the run fades to while a carried vehicle is turned, one for the whole run,
// on the run's canvas (a ramp built without one fades nothing).
GameObject* FadePage() {
  GameObject* canvas = GameObject::Find("Canvas");
  if (!canvas) return nullptr;
  if (Transform* page = canvas->transform.Find("FadeCanvas")) return page->gameObject();
  GameObject* page = UiFactory::CreatePanel(canvas, "FadeCanvas", {0, 0, 0, 1});
  page->SetActive(false);
  return page;
}

using Factory = ZoneKinds::Factory;

std::map<std::string, Factory>& Kinds() {
  static std::map<std::string, Factory> kinds = {
      {"EnterStartStunts", [](GameObject& z, const Value&) { z.AddComponent<EnterStartStunts>(); }},
      // The goal waits a moment so the player sees the landing before the screen opens.
      {"CompleteTriggerChecker",
       [](GameObject& z, const Value& s) { z.AddComponent<CompleteTriggerChecker>()->timeToCallLcPage = Number(s, "delay", 2.0f); }},
      {"FailTriggerChecket", [](GameObject& z, const Value&) { z.AddComponent<FailTriggerChecket>(); }},
      {"CallLevelComplete",
       [](GameObject& z, const Value& s) { z.AddComponent<CallLevelComplete>()->Delaytime = Number(s, "delay", 1.0f); }},
      {"charFail", [](GameObject& z, const Value&) { z.AddComponent<charFail>(); }},
      // The catch volume under a whole ramp: a vehicle falling off any side fails the run, a
      // character falling into it starts the run again.
      {"CatchVolume",
       [](GameObject& z, const Value&) {
         z.AddComponent<FailTriggerChecket>();
         z.AddComponent<charFail>();
       }},
      // A pickup shows itself as a turning star; its first child is the burst left behind when it is taken.
      {"collectings", [](GameObject& z, const Value&) { Pickup(z); }},
      {"ChallengeModeLCController", [](GameObject& z, const Value&) { z.AddComponent<ChallengeModeLCController>(); }},
      {"ChallengeModeLFController", [](GameObject& z, const Value&) { z.AddComponent<ChallengeModeLFController>(); }},
      {"SetCamValues",
       [](GameObject& z, const Value& s) {
         auto* view = z.AddComponent<SetCamValues>();
         view->height = Number(s, "height", view->height);
         view->dist = Number(s, "dist", view->dist);
       }},
      // A zone that blows up under the vehicle: its blast waits hidden inside it.
      {"Explosion", [](GameObject& z, const Value&) { z.AddComponent<Explosion>()->ExplosionOBj = BlastEffect::Build(z); }},
      {"FinalCollect", [](GameObject& z, const Value&) { z.AddComponent<FinalCollect>(); }},
      {"InitTrigger", [](GameObject& z, const Value&) { z.AddComponent<InitTrigger>(); }},
      // A carried section: the zone on the carrier (a piece of the ramp's scenery named by
      // "carrier", with an animator that waits) and the zone where the ride ends.
      {"MakeAnimtrue",
       [](GameObject& z, const Value& s) {
         auto* ride = z.AddComponent<MakeAnimtrue>();
         if (s["carrier"].IsString()) ride->objToAnim = Piece(z.parent(), s["carrier"].AsString());
         ride->dist = Number(s, "dist", 12.0f);
         ride->height = Number(s, "height", 6.0f);
       }},
      {"UnFreeze", [](GameObject& z, const Value&) { z.AddComponent<UnFreeze>()->fadecanvas = FadePage(); }},
      // A volume that only carries a tag: fall-outs for the stunt cash. (Camera zones need no
      // kind; the driven vehicle finds them by name.)
      {"FallOut", [](GameObject& z, const Value&) { z.tag = "FallOut"; }},
  };
  return kinds;
}

}  // namespace

bool ZoneKinds::Known(const std::string& kind) { return Kinds().count(kind) > 0; }

bool ZoneKinds::Attach(GameObject& zone, const std::string& kind, const Value& settings) {
  auto it = Kinds().find(kind);
  if (it == Kinds().end()) {
    Log::Error("Ramp layout: zone " + zone.name + " has an unknown kind '" + kind + "'");
    return false;
  }
  it->second(zone, settings);
  return true;
}

void ZoneKinds::Add(const std::string& kind, Factory factory) { Kinds()[kind] = std::move(factory); }
