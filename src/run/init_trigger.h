#pragma once
// Ramp 2's start sequence. The run begins with a short drive to a stop; the first stop holds the
// vehicle in place until the player gets down, and the drive after that ends at a stop where the
// character walks over to choose the stunt vehicle. "StartInit" counts the stages and picks the
// spawn point of the next drive start. Each stop fires once.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

class Collider;
class GameObject;

class InitTrigger : public Component {
 public:
  Ref<GameObject> GetDownBtn;
  Ref<GameObject> Kerrow_Canvas;     // the driving dashboard canvas
  Ref<GameObject> KerrowCamera;      // the vehicle camera rig
  Ref<GameObject> CharacterControl;  // the on-foot controls
  std::vector<Ref<GameObject>> CharPos;  // where the character stands after each stage
  std::vector<Ref<GameObject>> AllChars;
  Ref<GameObject> InstPopUp;
  Ref<GameObject> ChooseCarPopUp;
  Ref<GameObject> Level1;
  Ref<GameObject> Level2;
  Ref<GameObject> Level3;
  Ref<GameObject> Level4;
  std::vector<Ref<GameObject>> AllVehicles;  // the stunt vehicles to choose from
  int i = 0;

  void Start() override;
  void OnTriggerEnter(Collider& other) override;

  void OnGetDownBtnClicked();
  void InstOkBtnClicked();
  void CloseCarChoosePopUp();
  void DestroyCar();
  void ChooseCar();

 private:
  void StepOut();
  GameObject* SelectedCharacter() const;
  GameObject* DashboardVehicle() const;
  void MoveCharacterTo(int stage) const;
};
