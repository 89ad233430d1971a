#pragma once
// Shows the ramp on the ramp page: the camera looks down whichever ramp of `previews` is
// showing from behind its start (or circles it when it has no centre line), so the page's
// picture is the ramp itself.
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

class GameObject;

class RampPreviewCamera : public Component {
 public:
  Ref<GameObject> previews;  // one child per ramp, one of them shown
  float orbitSpeed = 6;      // degrees per second
  float angle = 35;

  void LateUpdate() override;

 private:
  const GameObject* framed_ = nullptr;
  Vector3 centre_;
  float radius_ = 100;
  bool hasPath_ = false;
  Vector3 start_, end_;
};
