#pragma once
// The vehicle lock panel: shows the drive button for an unlocked vehicle, or the lock group with
// the vehicle's price, its rewarded-video count and the player's balance, and sells it for cash.
#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/ui/text.h"

class GameObject;

class PurchaseChecr : public Component {
 public:
  static inline Ref<PurchaseChecr> obj;
  static inline std::string vname;  // the vehicle ahead of the character, "" when none

  Ref<GameObject> lockGroup;    // price, videos, balance and the buy button
  Ref<GameObject> drivebutton;
  Ref<GameObject> sharebtn;
  Ref<Text> priceText;
  Ref<Text> videoText;
  Ref<Text> cashText;

  void Awake() override;
  void OnEnable() override;
  void OnApplicationFocus(bool hasFocus) override;

  void CheckLock();
  void OnBuyClick();
  void OnWatchVidClick();
};
