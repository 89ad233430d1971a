/*
 * Runs a bystander on two timers: one stops the animators of both figures after DelayTime, the
 * other hides the ragdoll five seconds after a hit. The hit itself swaps the normal figure for the
 * ragdoll.
 */
#include "run/char_hit_detect.h"

#include "platform/animation/animator.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "run/zone_support.h"

namespace {
void StopAnimating(const Ref<GameObject>& obj) {
  // A figure that is not set, or has no Animator, is skipped.
  if (Animator* a = obj ? obj->GetComponent<Animator>() : nullptr) a->SetEnabled(false);
}
}  // namespace

void CharHitDetect::Start() { Invoke("MakeAnimatorFalse", DelayTime); }

void CharHitDetect::MakeAnimatorFalse() {
  StopAnimating(NormalChar);
  StopAnimating(RagdollChar);
}

void CharHitDetect::OnCollisionEnter(const Collision& collision) {
  if (ZoneSupport::Spent(*this) || !ZoneSupport::Tagged(collision, "Player")) return;
  Log::Info("Collision");
  // Spent before the swap, so further contacts return at the first check and do not schedule
  // another hiding.
  ZoneSupport::Spend(*this);
  ZoneSupport::Show(NormalChar, false);
  ZoneSupport::Show(RagdollChar, true);
  Invoke("MakeCharFalse", 5.0f);
}

void CharHitDetect::MakeCharFalse() { ZoneSupport::Show(RagdollChar, false); }

static const bool registered = [] {
  Registry::Class<CharHitDetect>("CharHitDetect")
      .Field("NormalChar", &CharHitDetect::NormalChar)
      .Field("RagdollChar", &CharHitDetect::RagdollChar)
      .Field("DelayTime", &CharHitDetect::DelayTime)
      .Op("MakeAnimatorFalse", &CharHitDetect::MakeAnimatorFalse)
      .Op("MakeCharFalse", &CharHitDetect::MakeCharFalse);
  return true;
}();
