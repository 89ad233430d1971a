/*
 * Asks the player to confirm a purchase and holds the buying action until the answer comes. Build
 * makes the popup once; Ask fills it, stores the callback and price and shows either the buy and
 * cancel buttons or the lone OK; ButtonActions then runs or drops the callback. The balance is
 * only read here, so taking the cash is up to the callback.
 */
#include "front_end/purchase_confirm.h"

#include "front_end/language/language_handler.h"
#include "front_end/screen_kit.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/storage/prefs.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_layout.h"

using namespace ScreenKit;

PurchaseConfirm* PurchaseConfirm::Build(GameObject* canvas) {
  // The script sits on an object that stays active, so it is awake before the popup first opens.
  GameObject* holder = Node("PurchaseConfirm", canvas);
  GameObject* panel = nullptr;
  GameObject* popup = Popup(holder, "ConfirmPopup", {620, 380}, panel);
  auto* confirm = holder->AddComponent<PurchaseConfirm>();
  confirm->popup = popup;
  confirm->titleText = Label(panel, "Title", "", kTop, {0, -30}, {580, 70}, 44);
  // ObserveTexts skips labels with this switched off, so no observer writes over what Ask puts in.
  confirm->titleText->translatable = false;  // a character's or a vehicle's name
  confirm->priceText = Label(panel, "Price", "", kTop, {0, -120}, {580, 50}, 32, Skin().highlight);
  confirm->balanceText = Label(panel, "Balance", "", kTop, {0, -175}, {580, 50}, 28);
  // Filled in the current language when the question opens.
  confirm->priceText->translatable = false;
  confirm->balanceText->translatable = false;
  // The names given here are the strings ButtonActions compares. OK may sit between the other two
  // because Ask never shows it together with them.
  confirm->buyButton = Routed(confirm, panel, "ConfirmBuy", "BUY", kBottom, {-140, 30}, kButton, Skin().green)->gameObject;
  confirm->cancelButton = Routed(confirm, panel, "CancelBuy", "CANCEL", kBottom, {140, 30}, kButton, Skin().grey)->gameObject;
  confirm->okButton = Routed(confirm, panel, "ShortOk", "OK", kBottom, {0, 30}, kButton, Skin().primary)->gameObject;
  return confirm;
}

bool PurchaseConfirm::Ask(const std::string& what, int price, std::function<void()> buy) {
  int balance = Prefs::GetInt("VudozUdopAvailCash");
  // With 5000 in cash, a price of 2000 shows "CASH AFTER 3000"; with 1500 it shows "YOU NEED 500
  // MORE CASH". A negative price is never affordable.
  bool affordable = price >= 0 && balance >= price;
  // Asking again replaces an unanswered question, and a refused one leaves no callback behind.
  pending = affordable ? std::move(buy) : nullptr;
  pendingPrice = price;
  if (titleText) titleText->text = what;
  if (priceText) priceText->text = LanguageHandler::Translate("PRICE " + std::to_string(price));
  if (balanceText)
    balanceText->text = affordable ? LanguageHandler::Translate("CASH AFTER " + std::to_string(balance - price))
                                   : LanguageHandler::Translate("YOU NEED " + std::to_string(price - balance) + " MORE CASH");
  Show(buyButton, affordable);
  Show(cancelButton, affordable);
  Show(okButton, !affordable);
  if (popup) {
    popup->SetActive(true);
    // Raises the holder, not just the popup inside it, so that the question lies above screens
    // built later.
    UiLayout::BringToFront(*gameObject);
  }
  return affordable;
}

void PurchaseConfirm::ButtonActions(const std::string& clickedButton) {
  if (clickedButton == "ConfirmBuy") {
    // The callback is taken out and the popup closed before it runs, so a callback that asks a new
    // question keeps both its own pending action and its open popup. Clearing is explicit because
    // a moved-from std::function has an unspecified state.
    std::function<void()> buy = std::move(pending);
    pending = nullptr;
    Show(popup, false);
    // The balance may have changed while the question was open (a reward paid meanwhile).
    if (buy && Prefs::GetInt("VudozUdopAvailCash") >= pendingPrice) buy();
    else if (buy) Log::Warning("Purchase refused: the balance no longer covers the price");
  } else if (clickedButton == "CancelBuy" || clickedButton == "ShortOk") {
    // Dropping the callback also releases whatever it captured.
    pending = nullptr;
    Show(popup, false);
  }
}

// Also false when no popup has been set.
bool PurchaseConfirm::isOpen() const { return popup && popup->activeSelf(); }

static const bool registered = [] {
  Registry::Class<PurchaseConfirm>("PurchaseConfirm")
      .Static("inst", &PurchaseConfirm::inst)
      .Field("popup", &PurchaseConfirm::popup)
      .Field("titleText", &PurchaseConfirm::titleText)
      .Field("priceText", &PurchaseConfirm::priceText)
      .Field("balanceText", &PurchaseConfirm::balanceText)
      .Op("ButtonActions", &PurchaseConfirm::ButtonActions)
      .Op("isOpen", &PurchaseConfirm::isOpen);
  return true;
}();
