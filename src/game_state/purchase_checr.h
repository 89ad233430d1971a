#pragma once
// The vehicle lock panel: shows the drive button for an unlocked vehicle, or the lock group:
// the vehicle's name, its price, the rewarded videos that unlock it, the player's cash and the
// vehicle's handling as bars, with a buy button (which asks first) and a video button.
#include <array>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/ui/text.h"

class GameObject;
class RectTransform;

class PurchaseChecr : public Component {
 public:
  static inline Ref<PurchaseChecr> obj;
  static inline std::string vname;  // the vehicle ahead of the character, "" when none

  Ref<GameObject> lockGroup;    // name, price, videos, balance, handling and the buttons
  Ref<GameObject> drivebutton;
  Ref<GameObject> sharebtn;
  Ref<Text> nameText;
  Ref<Text> priceText;
  Ref<Text> videoText;
  Ref<Text> cashText;
  Ref<Text> messageText;        // what a press could not do: the cash missing, no video ready
  // The fill of each handling bar (top speed, acceleration, grip, mass) and its full width.
  std::vector<Ref<RectTransform>> handlingBars;
  float barWidth = 200;
  std::string videoVehicle;     // the vehicle the last video was asked for

  void Awake() override;
  void OnEnable() override;
  void OnApplicationFocus(bool hasFocus) override;

  void CheckLock();
  void OnBuyClick();
  void OnWatchVidClick();
  // A video watched to the end for `videoVehicle`.
  void VideoWatched();

  // The handling of a vehicle from the vehicle table, each from 0 to 1 of the table's best:
  // top speed, acceleration (engine force for its mass), grip and mass. Zeros for an unknown name.
  static std::array<float, 4> Handling(const std::string& vehicle);
  // "C5 SPORTS": the vehicle's name and its body.
  static std::string DisplayName(const std::string& vehicle);

 private:
  void Buy(const std::string& vehicle);
  void Say(const std::string& message);
};
