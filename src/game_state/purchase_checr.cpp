/*
 * Shows the selected vehicle as either locked, with its prices, or ready to drive, and handles
 * buying it with cash. CheckLock redraws from GameManager's stored state whenever the object is
 * enabled, half a second after a focus change, and after a purchase. The vehicle is the static
 * vname, so it must be set before a check.
 */
#include "game_state/purchase_checr.h"

#include "game_state/game_manager.h"
#include "platform/sdk/game_analytics/game_analytics.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"

void PurchaseChecr::Awake() { obj = this; }

void PurchaseChecr::OnEnable() { CheckLock(); }

// The balance may change while the game is in the background (a rewarded video, a purchase).
void PurchaseChecr::OnApplicationFocus(bool) { Invoke("CheckLock", 0.5f); }

void PurchaseChecr::CheckLock() {
  // This is more than a query: an unlocked vehicle also becomes the race vehicle.
  bool unlocked = GameManager::IsVUnLocked(vname);
  if (lockGroup) lockGroup->SetActive(!unlocked);
  if (drivebutton) drivebutton->SetActive(unlocked);
  if (unlocked) return;
  if (priceText) priceText->text = std::to_string(GameManager::GetCost(vname));
  if (videoText) videoText->text = std::to_string(GameManager::GetVideoCount(vname));
  if (cashText) cashText->text = std::to_string(GameManager::GetAvailableCash());
}

void PurchaseChecr::OnBuyClick() {
  // A balance equal to the price is enough. With 3000 in cash, "C2" at 2500 leaves 500.
  if (GameManager::GetAvailableCash() < GameManager::GetCost(vname)) return;
  GameManager::UnLockVehicle(vname);
  GameManager::DeductCash(GameManager::GetCost(vname));
  // Besides redrawing, this check makes the newly unlocked vehicle the race vehicle.
  CheckLock();
  GameAnalytics::NewDesignEvent("SelecrVehicle:Unlocked" + vname);
}

void PurchaseChecr::OnWatchVidClick() {}

static const bool registered = [] {
  Registry::Class<PurchaseChecr>("PurchaseChecr")
      .Static("obj", &PurchaseChecr::obj)
      .Static("vname", &PurchaseChecr::vname)
      .Field("lockGroup", &PurchaseChecr::lockGroup)
      .Field("drivebutton", &PurchaseChecr::drivebutton)
      .Field("sharebtn", &PurchaseChecr::sharebtn)
      .Field("priceText", &PurchaseChecr::priceText)
      .Field("videoText", &PurchaseChecr::videoText)
      .Field("cashText", &PurchaseChecr::cashText)
      .Op("CheckLock", &PurchaseChecr::CheckLock)
      .Op("OnBuyClick", &PurchaseChecr::OnBuyClick)
      .Op("OnWatchVidClick", &PurchaseChecr::OnWatchVidClick);
  return true;
}();
