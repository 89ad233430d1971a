/*
 * Ends the run as failed only while it has no ending yet, judged by two stored flags, RunOutcome
 * and the goal's own completed flag. A try-out changes scene without storing a failure.
 */
#include "run/fail_trigger_checket.h"

#include "platform/core/log.h"
#include "platform/storage/prefs.h"
#include "platform/core/registry.h"
#include "platform/core/scene_manager.h"
#include "results/new_lf_manager.h"
#include "run/complete_trigger_checker.h"
#include "run/run_outcome.h"
#include "run/zone_support.h"

// Preferences outlast the scene, so a failure left from an earlier run would keep both this zone
// and the goal closed.
void FailTriggerChecket::Start() { Prefs::SetInt("IsFailed", 0); }

void FailTriggerChecket::OnTriggerEnter(Collider& other) {
  if (Prefs::GetInt("IsFailed") != 0 || Prefs::GetInt("IsCompleted") != 0 || RunOutcome::Decided()) return;
  if (!ZoneSupport::Tagged(other, "Player")) return;
  // Also closed while the goal waits to open its screen, and after a try-out's goal.
  if (CompleteTriggerChecker::inst && CompleteTriggerChecker::inst->completed) return;
  if (Prefs::GetInt("isPlayingTempLevel") == 1) {
    SceneManager::LoadScene("SelectRamp");
    return;
  }
  Log::Info("LF");
  // Stored before the screen opens, so another entry finds the run already ended.
  Prefs::SetInt("IsFailed", 1);
  if (NewLfManager::inst) NewLfManager::inst->ShowLF();
  else Log::Error("FailTriggerChecket: the scene has no level-failed screen");
}

static const bool registered = [] {
  Registry::Class<FailTriggerChecket>("FailTriggerChecket").Op("ShowLC", &FailTriggerChecket::ShowLC);
  return true;
}();
