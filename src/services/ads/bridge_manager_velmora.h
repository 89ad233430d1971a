#pragma once
// Turns a watched rewarded video into the one game action its placement pays, on the main
// thread, and asks for the next video. An early close pays nothing and tells the game nothing.
#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "services/services_types.h"

class BridgeManager_Velmora : public Component {
 public:
  static inline Ref<BridgeManager_Velmora> Instance;

  void Awake() override;

  void MainThreadOnRewardedFinished();
  void OnRewardVideoMiddleClosed();
  void OnNoRewardedVideoAdsFound() {}
  void OnFacebookShare(bool) {}
  void OnSignInEvent(bool) {}

  // "Coins", "saveme1", ...
  static std::string MemberName(RewardType_Velmora placement);
};
