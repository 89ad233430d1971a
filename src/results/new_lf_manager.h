#pragma once
// The level-failed screen of the gameplay scene. A failed run still pays 500 cash the moment the
// page opens; the page offers a retry, a change of ramp, the way back to character selection and
// two rewarded videos for extra cash.
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/ui/text.h"

class GameObject;

class NewLfManager : public Component {
 public:
  static inline Ref<NewLfManager> inst;

  Ref<GameObject> lfObj;
  Ref<GameObject> lfBg;
  Ref<GameObject> freeCash;
  Ref<GameObject> shareBtn;
  Ref<GameObject> PlayBtn;
  Ref<GameObject> backBtn;
  Ref<Text> totalCash;
  std::vector<Ref<GameObject>> allBgSounds;
  Ref<GameObject> completeSound;
  Ref<GameObject> controlsCanvas;
  Ref<GameObject> characterControls;
  Ref<GameObject> lastCamera;

  void Awake() override;
  void Update() override;

  // The caller has already marked the run as failed.
  void ShowLF();
  void LcAnims();
  void ButtonActions(const std::string& clickedButton);

  // The page's double-reward video pays once per opening of the page: true (and spent) when the
  // page is open and has not paid it yet.
  bool TakeDoubleReward();

 private:
  bool doubleRewardPaid_ = false;
};
