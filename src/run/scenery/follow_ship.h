#pragma once
// Trails its target smoothly from behind and above, turning and rising with a lag, always
// looking at it.
#include "platform/core/component.h"
#include "platform/core/object.h"

class GameObject;

class FollowShip : public Component {
 public:
  Ref<GameObject> target;
  static inline float distance = 10;
  static inline float height = 14;
  float heightDamping = 2;
  float rotationDamping = 3;

  void LateUpdate() override;
};
