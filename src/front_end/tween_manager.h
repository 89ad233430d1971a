#pragma once
// A staggered entry: the screen objects, which start small, scale up to full size one after
// another, 0.25 s apart, each over 0.5 s.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/tween/easing.h"

class GameObject;

class TweenManager : public Component {
 public:
  std::vector<Ref<GameObject>> TotalTweenObjects;
  EaseType mType = EaseType::Linear;

  void Start() override;

 private:
  Routine PopIn();
};
