#pragma once
// The vehicle table (names, cash prices, rewarded-video counts), the cash balance and the
// vehicle unlocks. Everything lives in the preference store and is re-read at every call;
// a vehicle is unlocked when the int key of its name holds 1.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/component.h"

// A component whose state and operations are all static; a scene that carries it makes sure
// "C1" and the race vehicle exist when it starts.
class GameManager : public Component {
 public:
  void Start() override { OnSceneStart(); }

  static constexpr int SlotCount = 50;

  static std::string SelectedVehicle;  // the vehicle object the player is driving this run
  static bool replay;

  // Slots 0 to 32 are the vehicles "C1" to "C33"; the spare slots 33 to 49 have empty names but
  // carry prices and video counts of their own, which the stored video table includes.
  static std::array<std::string, SlotCount> DefinedNames;
  static std::array<int, SlotCount> LockCosts;
  static std::array<int, SlotCount> VideoUnlocks;

  // What the start of a scene carrying the game manager does.
  static void OnSceneStart();

  static int GetCost(const std::string& vname);  // -1 for a name outside the table
  static int GetVideoCount(const std::string& vname);  // 0 for a name outside the table
  static void DecVideoCount(const std::string& vname);
  // Runs the first-install vehicle reset, then answers the (never written) "VudozUdoVLocks".
  static std::vector<std::string> GetVlocks();

  static int GetAvailableCash();
  static void AddCash(int csh);
  static void DeductCash(int amount);  // leaves the balance alone when it would go below zero

  // Null checks "C1". An unlocked vehicle becomes the vehicle of the two-player race.
  static bool IsVUnLocked(const std::optional<std::string>& vname);
  static void UnLockVehicle(const std::string& vehiclename);
};
