#pragma once
// The question every purchase asks before cash is spent: what is bought, its price and the
// balance it leaves. Without enough cash it says how much is missing and buys nothing.
#include <functional>
#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"

class GameObject;
class Text;

class PurchaseConfirm : public Component {
 public:
  static inline Ref<PurchaseConfirm> inst;

  Ref<GameObject> popup;
  Ref<Text> titleText;    // what is bought
  Ref<Text> priceText;    // "PRICE 2000"
  Ref<Text> balanceText;  // "CASH AFTER 3000", or the amount missing
  Ref<GameObject> buyButton;     // "ConfirmBuy"
  Ref<GameObject> cancelButton;  // "CancelBuy"
  Ref<GameObject> okButton;      // "ShortOk", the only button when the cash falls short

  // Builds the hidden popup on `canvas`, above everything built before it.
  static PurchaseConfirm* Build(GameObject* canvas);

  void Awake() override { inst = this; }
  // Opens the question for `what` at `price`; `buy` runs only when the player confirms with
  // enough cash at that moment. Returns whether the balance covers the price.
  bool Ask(const std::string& what, int price, std::function<void()> buy);
  void ButtonActions(const std::string& clickedButton);
  bool isOpen() const;

 private:
  std::function<void()> pending;
  int pendingPrice = 0;
};
