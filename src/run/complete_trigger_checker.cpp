/*
 * Turns the player's arrival at the goal into the end of the run. A try-out loads the ramp
 * selection with IsCompleted still 0; a normal run raises the global gravity, which
 * CharInit::Start sets back, marks IsCompleted, cheers and queues the results screen. Start has to
 * clear IsCompleted, since a 1 kept from an earlier run would hold the goal closed.
 */
#include "run/complete_trigger_checker.h"

#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/physics.h"
#include "platform/storage/prefs.h"
#include "platform/core/registry.h"
#include "platform/core/scene_manager.h"
#include "results/new_lc_manager.h"
#include "run/run_outcome.h"
#include "run/zone_support.h"

void CompleteTriggerChecker::Start() {
  inst = this;
  // A crowd that is already set is kept; otherwise a child source is made, silent until the goal
  // plays it.
  if (!crowd) {
    auto* cheer = GameObject::Create("Crowd", gameObject)->AddComponent<AudioSource>();
    cheer->clip = "synth/crowd";
    cheer->playOnAwake = false;
    cheer->volume = 0.7f;
    crowd = cheer;
  }
  completed = false;
  Prefs::SetInt("IsCompleted", 0);
}

void CompleteTriggerChecker::OnTriggerEnter(Collider& other) {
  // Closed once the run has its ending, also the classic page's when the car came to rest first.
  if (Prefs::GetInt("IsFailed") != 0 || Prefs::GetInt("IsCompleted") != 0 || RunOutcome::Decided()) return;
  if (!ZoneSupport::Tagged(other, "Player")) return;
  completed = true;
  if (Prefs::GetInt("isPlayingTempLevel") == 1) {
    SceneManager::LoadScene("SelectRamp");
    return;
  }
  // Pulls the vehicle down into the goal so that it settles there instead of bouncing out.
  Physics::gravity = {0, -40.81f, 0};
  Log::Info("LC");
  // Stored before the pause, so another collider of the vehicle entering meanwhile stops at the
  // guard above and cannot queue ShowLC again.
  Prefs::SetInt("IsCompleted", 1);
  if (crowd) crowd->Play();
  Invoke("ShowLC", timeToCallLcPage);
}

void CompleteTriggerChecker::ShowLC() {
  if (NewLcManager::inst) NewLcManager::inst->ShowLC();
  else Log::Error("CompleteTriggerChecker: the scene has no level-complete screen");
}

static const bool registered = [] {
  Registry::Class<CompleteTriggerChecker>("CompleteTriggerChecker")
      .Static("inst", &CompleteTriggerChecker::inst)
      .Field("completed", &CompleteTriggerChecker::completed)
      .Field("timeToCallLcPage", &CompleteTriggerChecker::timeToCallLcPage)
      .Op("ShowLC", &CompleteTriggerChecker::ShowLC);
  return true;
}();
