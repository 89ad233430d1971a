/*
 * Ends a challenge ramp attempt when the player's vehicle enters the goal or the fail zone, and
 * reloads the active scene. Both zones share the arrival test in Arrives; the goal also pays cash
 * before the reload.
 */
#include "results/challenge_mode_lc_controller.h"

#include "game_state/game_manager.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/core/scene_manager.h"
#include "platform/physics/collider.h"
#include "platform/storage/prefs.h"

namespace {

// A vehicle reports each of its colliders; the first one ends the challenge and the rest are
// the same arrival.
bool Arrives(Component& zone, Collider& other) {
  Collider* own = zone.GetComponent<Collider>();
  if ((own && !own->enabled()) || !other.gameObject || other.gameObject->tag != "Player") return false;
  // This is the mark the check above reads when the vehicle's next collider arrives.
  if (own) own->SetEnabled(false);
  return true;
}

}  // namespace

void ChallengeModeLCController::OnTriggerEnter(Collider& other) {
  if (!Arrives(*this, other)) return;
  // Kept in Prefs because the reload discards the scene's objects. The fail zone stores the same
  // value, so it does not tell a win from a loss.
  Prefs::SetInt("isnewchallengeshown", 1);
  GameManager::AddCash(1000);
  SceneManager::LoadScene(SceneManager::ActiveSceneName());
}

void ChallengeModeLFController::OnTriggerEnter(Collider& other) {
  if (!Arrives(*this, other)) return;
  Prefs::SetInt("isnewchallengeshown", 1);
  SceneManager::LoadScene(SceneManager::ActiveSceneName());
}

static const bool registered = [] {
  Registry::Class<ChallengeModeLCController>("ChallengeModeLCController");
  Registry::Class<ChallengeModeLFController>("ChallengeModeLFController");
  return true;
}();
