#pragma once
// The game's own five-star rate popup on the level-complete screen: four or five stars go to the
// store rating, fewer close politely; both lead on to the highest unlocked ramp.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

class GameObject;

class RatePopUp1 : public Component {
 public:
  std::vector<Ref<GameObject>> Stars;
  Ref<GameObject> RateBtn;
  int ratecount = 0;

  void OnStarsClicked(int num);
  void RateBtnClicked();
  void CloseRate();

 private:
  void LeaveForNextRamp(const char* event);
};
