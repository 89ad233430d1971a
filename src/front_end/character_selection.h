#pragma once
// The classic vehicle screen: pages through the classic vehicles one at a time with name, price
// and lock state, sells locked ones for the classic coins and hands the chosen one to the
// classic level selection.
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

class GameObject;
class Text;

class CharacterSelection : public Component {
 public:
  std::vector<Ref<GameObject>> AllVehicles;  // vehicle k's display at element k-1
  std::vector<int> VehiclePrices;
  std::vector<std::string> AllTitles = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"};
  int index = 1;
  Ref<GameObject> Nextbtn, Prevbtn, Buy, Play;
  Ref<Text> VehiclePriceText, VehicleNameText, TotalCoinsText;

  void Start() override;
  void Update() override;

  void Next();
  void Prev();
  void BuyVehicle();
  void Continue();
  void OnBackBtnClicked();
  void LockAllTrains();
  void UnLockAllTrains();
  void CheckLocks();

 private:
  int Count() const { return static_cast<int>(AllVehicles.size()); }
  static std::string Key(int k) { return "Vehicle" + std::to_string(k); }
};
