#pragma once
// A bystander on the ramp. It stands still after a moment; hit by the vehicle it turns into a
// ragdoll that lies there for a few seconds and then disappears. It can be hit once.
#include "platform/core/component.h"
#include "platform/core/object.h"

struct Collision;
class GameObject;

class CharHitDetect : public Component {
 public:
  Ref<GameObject> NormalChar;
  Ref<GameObject> RagdollChar;
  float DelayTime = 0;  // seconds before both stop animating

  void Start() override;
  void OnCollisionEnter(const Collision& collision) override;

  void MakeAnimatorFalse();
  void MakeCharFalse();
};
