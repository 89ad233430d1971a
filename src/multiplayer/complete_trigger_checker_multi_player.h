#pragma once
// The race's goal zone, a networked object. The client whose own vehicle arrives takes the goal:
// it tells every client that vehicle arrived and closes the goal everywhere, so it can be taken
// only once.
#include "platform/core/component.h"
#include "platform/core/object.h"

class CompleteTriggerCheckerMultiPlayer : public Component {
 public:
  static inline Ref<CompleteTriggerCheckerMultiPlayer> inst;
  static constexpr int kSceneViewID = 2;
  bool taken = false;

  void Awake() override;
  void OnTriggerEnter(Collider& other) override;
  void DisableCollider();
};
