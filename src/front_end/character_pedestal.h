#pragma once
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

class GameObject;

// A character model turning on its pedestal, kept in the world under its card on the strip and
// hidden while the card is scrolled out of view. It sits on its own object beside the model, so
// a hidden model is brought back when its card scrolls into view again. A driver not yet bought
// stands dimmed, with the card's lock tag shown.
class CharacterPedestal : public Component {
 public:
  Ref<GameObject> spot;      // the part of the card the model stands in
  Ref<GameObject> viewport;  // the scroll view that clips the cards
  Ref<GameObject> model;
  Ref<GameObject> lockTag;   // the card's lock and price, shown while the driver is locked
  int character = 0;         // 1 to 8: whose unlock key dims the model; 0 never dims
  float turnSpeed = 45;      // degrees per second
  float distanceFromCamera = 10;
  float dimming = 0.35f;     // a locked driver's colours times this

  void LateUpdate() override;
  bool dimmed() const { return dimmed_; }

 private:
  void Dim(bool on);
  bool dimmed_ = false;
  std::vector<Color> lit_;   // the model's own colours, part by part
};
