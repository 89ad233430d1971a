/*
 * Keeps the placement-to-reward table in a function-local static, so registrations during static
 * initialization find it already built.
 */
#include "services/ads/reward_screens.h"

std::map<RewardType_Velmora, std::function<bool()>>& RewardScreens::Table() {
  static std::map<RewardType_Velmora, std::function<bool()>> table;
  return table;
}

bool RewardScreens::Pay(RewardType_Velmora placement) {
  auto it = Table().find(placement);
  return it != Table().end() && it->second();
}
