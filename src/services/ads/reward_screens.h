#pragma once
// Where a watched rewarded video's reward goes: each screen that pays one registers its live
// instance (the static `inst` of its class) and the operation that pays, once, from its own file:
//   static const bool rewards = RewardScreens::Register(RewardType_Velmora::saveme1, SaveMe1::inst,
//                                                      &SaveMe1::SavePlayer1);
// Paying tests that the instance is still alive, so a screen left while its video played is
// skipped instead of called.
#include <functional>
#include <map>

#include "platform/core/object.h"
#include "services/services_types.h"

class RewardScreens {
 public:
  template <class Screen>
  static bool Register(RewardType_Velmora placement, Ref<Screen>& inst, void (Screen::*pay)()) {
    Table()[placement] = [&inst, pay] {
      Screen* screen = inst.get();
      if (!screen) return false;
      (screen->*pay)();
      return true;
    };
    return true;
  }
  // Runs the placement's reward on its live screen; false when the screen is gone (or its class
  // never registered one).
  static bool Pay(RewardType_Velmora placement);

 private:
  static std::map<RewardType_Velmora, std::function<bool()>>& Table();
};
