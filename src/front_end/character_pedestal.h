#pragma once
#include "platform/core/component.h"
#include "platform/core/object.h"

class GameObject;

// A character model turning on its pedestal, kept in the world under its card on the strip and
// hidden while the card is scrolled out of view.
class CharacterPedestal : public Component {
 public:
  Ref<GameObject> spot;      // the part of the card the model stands in
  Ref<GameObject> viewport;  // the scroll view that clips the cards
  Ref<GameObject> model;
  float turnSpeed = 45;      // degrees per second
  float distanceFromCamera = 10;

  void LateUpdate() override;
};
