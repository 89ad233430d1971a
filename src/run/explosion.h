#pragma once
// A zone that blows up when the vehicle drives into it: the effect is set off where it stands
// and the zone itself disappears. Its completion is bound to a button of the scene.
#include "platform/core/component.h"
#include "platform/core/object.h"

class Collider;
class GameObject;

class Explosion : public Component {
 public:
  Ref<GameObject> ExplosionOBj;  // the effect, hidden until the blast

  void OnTriggerEnter(Collider& other) override;

  void callcomplete();
};
