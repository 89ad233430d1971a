#pragma once
// Numbered checkpoints along ramp 2: as the vehicle passes the markers "SaveMe2" to "SaveMe5" the
// current checkpoint moves on; two seconds after the second marker the vehicle is held at its
// restore point until `Unfreeze` lets it go.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

class Collider;
class GameObject;

class Level2SaveManager : public Component {
 public:
  std::vector<Ref<GameObject>> savemepoints;  // restore points 1 to 5
  Ref<GameObject> player;

  void Start() override;
  void OnTriggerEnter(Collider& other) override;
  void CallSaveMe();
  void Unfreeze();
};
