/*
 * Turns a reward placement into its name by using the enum value as an index, so the table must
 * keep the enum's order.
 */
#include "services/services_types.h"

#include <array>

std::string RewardTypeName(RewardType_Velmora placement) {
  static constexpr std::array<const char*, 22> names = {
      "Revive",   "DoubleReward", "Hammer",   "Coins",    "levelClearDoubleCash", "LuckyReward", "skipLevel2", "skipLevel4",
      "skipLevel6", "saveme9",    "saveme",   "saveme1",  "saveme2",              "saveme3",     "saveme4",    "saveme5",
      "saveme6",  "saveme7",      "saveme8",  "saveme10", "TempLevel",            "challengetime"};
  auto i = static_cast<int>(placement);
  // A value without a name comes back as its number: 22 gives "22".
  if (i < 0 || i >= static_cast<int>(names.size())) return std::to_string(i);
  return names[static_cast<std::size_t>(i)];
}
