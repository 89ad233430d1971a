/*
 * Changes the cash on the classic results page when its object touches something tagged. Triggers
 * and solid contacts both end in Touched, where "Ramp" takes a little off and "FallOut" replaces
 * the amount.
 */
#include "run/player_car_reverse_fall.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/collision.h"
#include "platform/core/random.h"
#include "platform/core/registry.h"
#include "results/level_complete.h"

// Replaces whatever the list held before Start.
void PlayerCarReverseFall::Start() { scoreValArray = {100, 150, 200}; }

void PlayerCarReverseFall::OnTriggerEnter(Collider& other) {
  if (other.gameObject) Touched(other.gameObject->tag);
}

void PlayerCarReverseFall::OnCollisionEnter(const Collision& collision) {
  if (collision.gameObject) Touched(collision.gameObject->tag);
}

void PlayerCarReverseFall::Touched(const std::string& tag) {
  if (tag != "Ramp" && tag != "FallOut") return;
  LevelComplete* page = LevelComplete::obj.get();
  if (!page) {
    Log::Error("PlayerCarReverseFall: the scene has no classic results page");
    return;
  }
  // Cash of 210 drops to 190 and then stays there; exactly 200 is not reduced.
  if (tag == "Ramp") {
    // Contacts never take the cash below 200 on their own; one starting above it may end just under.
    if (page->earnedStuntCash > 200) page->earnedStuntCash -= 20;
  } else if (scoreValArray.empty()) {
    Log::Error("PlayerCarReverseFall: no fall-out payouts");
  } else {
    // The payout is assigned, not added: 500 earned so far can become 100. With three entries the
    // index is 0, 1 or 2.
    page->earnedStuntCash = scoreValArray[Random::Range(0, int(scoreValArray.size()))];
  }
}

static const bool registered = [] {
  Registry::Class<PlayerCarReverseFall>("PlayerCarReverseFall").Field("scoreValArray", &PlayerCarReverseFall::scoreValArray);
  return true;
}();
