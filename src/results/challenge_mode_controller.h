#pragma once
// A timed pickup challenge waiting on the ramp. Driving into its zone puts the run aside and
// invites the player to a separate challenge area; there the pickups count on this zone until
// the target is reached (500 cash) or the countdown runs out.
#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/ui/text.h"

class Collider;
class GameObject;

class ChallengeModeController : public Component {
 public:
  static inline Ref<ChallengeModeController> inst;

  bool ischallenge1 = false, ischallenge2 = false, ischallenge3 = false;
  int target = 0;
  int totalcollected = 0;
  bool temp = true;  // completion not reported yet
  Ref<Text> targettrext;
  Ref<GameObject> gamePlay;
  Ref<GameObject> challengeMode, challengeModeTheme;
  Ref<GameObject> tempcam;
  Ref<GameObject> challengeEffect;
  Ref<GameObject> challengecontrols;
  Ref<GameObject> uiObjForChallenge, uiObjForChallenge2, uiObjForChallenge3;
  Ref<GameObject> uiObjForGamePlay, uiObjForGamePlay2, uiObjForGamePlay3;
  Ref<GameObject> uiObjForComplete, uiObjForComplete2, uiObjForComplete3;
  Ref<GameObject> uiObjForFail, uiObjForFail2, uiObjForFail3;
  Ref<GameObject> playerObj, cameraObj;

  void Start() override;
  void Update() override;
  void OnTriggerEnter(Collider& other) override;

  void ButtonActions(const std::string& clicked);

 private:
  void BackToRun();
  // Shows or hides the variant's own screen of each kind (invitation, in-challenge, ...).
  void ShowVariant(const Ref<GameObject>& v1, const Ref<GameObject>& v2, const Ref<GameObject>& v3, bool on);
  void Event(const std::string& moment);
};
