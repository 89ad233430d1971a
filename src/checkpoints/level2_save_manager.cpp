/*
 * Keeps the number of the last marker passed in the preference "currentsaveme", which CallSaveMe
 * reads to choose where to put the vehicle. Start sets it back to 1, so a number stored by an
 * earlier run is not used.
 */
#include "checkpoints/level2_save_manager.h"

#include <string>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/storage/prefs.h"

void Level2SaveManager::Start() { Prefs::SetInt("currentsaveme", 1); }

void Level2SaveManager::OnTriggerEnter(Collider& other) {
  if (!other.gameObject) return;
  const std::string& name = other.gameObject->name;
  if (name == "SaveMe2") {
    Log::Info("SaveMe2");
    Prefs::SetInt("currentsaveme", 2);
    // The number is read when the call fires, so a vehicle that passes SaveMe3 within the two
    // seconds is put at point 3.
    Invoke("CallSaveMe", 2.0f, [this] { CallSaveMe(); });
  } else if (name == "SaveMe3" || name == "SaveMe4" || name == "SaveMe5") {
    Log::Info(name);
    // The last character gives the number: for SaveMe4, '4' - '0' is 4.
    Prefs::SetInt("currentsaveme", name.back() - '0');
  }
}

void Level2SaveManager::CallSaveMe() {
  if (!player) return;
  if (auto* rb = player->GetComponent<Rigidbody>()) rb->constraints = RigidbodyConstraints::FreezeAll;
  int current = Prefs::GetInt("currentsaveme");
  // A number outside the points (a damaged store) leaves the vehicle held where it is.
  if (current < 1 || current > int(savemepoints.size()) || !savemepoints[current - 1]) {
    Log::Error("Level2SaveManager: no restore point " + std::to_string(current));
    return;
  }
  // Points count from 1 and the vector from 0, so number 3 takes savemepoints[2]. Only the
  // position is set here, not the rotation.
  player->transform.SetPosition(savemepoints[current - 1]->transform.position());
  Engine::Get().NotifyTeleported(*player);
}

void Level2SaveManager::Unfreeze() {
  if (!player) return;
  if (auto* rb = player->GetComponent<Rigidbody>()) rb->constraints = RigidbodyConstraints::None;
}

static const bool registered = [] {
  Registry::Class<Level2SaveManager>("Level2SaveManager")
      .Field("savemepoints", &Level2SaveManager::savemepoints)
      .Field("player", &Level2SaveManager::player)
      .Op("CallSaveMe", &Level2SaveManager::CallSaveMe)
      .Op("Unfreeze", &Level2SaveManager::Unfreeze);
  return true;
}();
