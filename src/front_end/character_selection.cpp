/*
 * Pages through the vehicles with an `index` that counts from 1, and keeps ownership in the
 * `Vehicle<k>` keys, where 1 means owned. Paging and buying change the index or the stored keys
 * and then call `CheckLocks`, which redraws the screen from them, so no second copy of the lock
 * state has to be kept in step. `Continue` stores the choice before it loads the next scene.
 */
#include "front_end/character_selection.h"

#include "front_end/language/language_handler.h"
#include "front_end/screen_kit.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/core/scene_manager.h"
#include "platform/storage/prefs.h"
#include "platform/ui/text.h"

using ScreenKit::Show;

void CharacterSelection::Start() {
  index = 1;
  // The first vehicle is owned from the first visit, so the screen opens on one that can be
  // played.
  if (!Prefs::HasKey("Vehicle1")) Prefs::SetInt("Vehicle1", 1);
  CheckLocks();
}

void CharacterSelection::Update() {
  // Read again every frame, so a balance changed elsewhere shows without a call to this screen.
  if (TotalCoinsText) TotalCoinsText->text = std::to_string(Prefs::GetInt("TotalCoins"));
}

void CharacterSelection::Next() {
  // At the last vehicle the index stays put and the call merely redraws; `Prev` does the same at
  // 1.
  if (index < Count()) ++index;
  CheckLocks();
}

void CharacterSelection::Prev() {
  if (index > 1) --index;
  CheckLocks();
}

void CharacterSelection::BuyVehicle() {
  // A vehicle without a price entry gets 0 here, but the size test below still refuses the sale.
  // With a price of 3000, 3001 coins buy the vehicle and leave 1.
  int price = index - 1 < static_cast<int>(VehiclePrices.size()) ? VehiclePrices[index - 1] : 0;
  int coins = Prefs::GetInt("TotalCoins");
  // The balance must be more than the price: a price equal to the balance buys nothing.
  if (index - 1 < static_cast<int>(VehiclePrices.size()) && price < coins) {
    Prefs::SetInt("TotalCoins", coins - price);
    Prefs::SetInt(Key(index), 1);
  }
  CheckLocks();
}

void CharacterSelection::Continue() {
  // A locked vehicle leaves both `SelVehicle` and the scene as they are.
  if (Prefs::GetInt(Key(index)) != 1) return;
  Prefs::SetInt("SelVehicle", index);
  SceneManager::LoadScene("LevelSelection");
}

void CharacterSelection::OnBackBtnClicked() { SceneManager::LoadScene("MainMenu"); }

void CharacterSelection::LockAllTrains() {
  for (int k = 2; k <= Count(); ++k) Prefs::SetInt("TrainStatus" + std::to_string(k), 0);
}

void CharacterSelection::UnLockAllTrains() {
  for (int k = 2; k <= Count(); ++k) Prefs::SetInt("TrainStatus" + std::to_string(k), 1);
}

void CharacterSelection::CheckLocks() {
  Show(Prevbtn, index != 1);
  Show(Nextbtn, index != Count());
  // All displays are hidden before one is shown, so it does not matter which vehicle was visible
  // before.
  for (auto& v : AllVehicles) Show(v, false);
  if (index >= 1 && index <= Count()) Show(AllVehicles[index - 1], true);
  if (Prefs::GetInt(Key(index)) != 0) {
    if (VehiclePriceText) VehiclePriceText->text = LanguageHandler::Translate("Available");
    Show(Buy, false);
    Show(Play, true);
  } else {
    int price = index - 1 < static_cast<int>(VehiclePrices.size()) ? VehiclePrices[index - 1] : 0;
    if (VehiclePriceText) VehiclePriceText->text = std::to_string(price);
    Show(Buy, true);
    Show(Play, false);
  }
  if (VehicleNameText) VehicleNameText->text = index - 1 < static_cast<int>(AllTitles.size()) ? AllTitles[index - 1] : "";
  if (TotalCoinsText) TotalCoinsText->text = std::to_string(Prefs::GetInt("TotalCoins"));
}

static const bool registered = [] {
  Registry::Class<CharacterSelection>("CharacterSelection")
      .Field("VehiclePrices", &CharacterSelection::VehiclePrices)
      .Field("AllTitles", &CharacterSelection::AllTitles)
      .Field("index", &CharacterSelection::index)
      .Op("Next", &CharacterSelection::Next)
      .Op("Prev", &CharacterSelection::Prev)
      .Op("BuyVehicle", &CharacterSelection::BuyVehicle)
      .Op("Continue", &CharacterSelection::Continue)
      .Op("OnBackBtnClicked", &CharacterSelection::OnBackBtnClicked)
      .Op("LockAllTrains", &CharacterSelection::LockAllTrains)
      .Op("UnLockAllTrains", &CharacterSelection::UnLockAllTrains)
      .Op("CheckLocks", &CharacterSelection::CheckLocks);
  return true;
}();
