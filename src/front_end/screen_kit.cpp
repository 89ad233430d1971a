/*
 * Builds screen elements in code on top of UiFactory, with default colours from the shared skin.
 * Larger shapes are composed from smaller ones: a popup is a hidden page with a panel on it, and
 * the cash counter is a panel with two texts and a component that refreshes the number. The
 * builders return raw pointers, so callers can go on adding children or listeners.
 */
#include "front_end/screen_kit.h"

#include "front_end/ignore_ui_raycast_when_inactive.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/storage/prefs.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_factory.h"

namespace ScreenKit {

GameObject* Node(const std::string& name, GameObject* parent, bool active) {
  GameObject* obj = GameObject::Create(name, parent);
  obj->SetActive(active);
  return obj;
}

GameObject* Page(GameObject* parent, const std::string& name, const Color& backdrop, bool active) {
  GameObject* page = UiFactory::CreatePanel(parent, name, backdrop);
  page->SetActive(active);
  return page;
}

GameObject* Popup(GameObject* parent, const std::string& name, const Vector2& size, GameObject*& panel) {
  GameObject* popup = Page(parent, name, Skin().dim, false);
  // A hidden popup never takes a press meant for the screen under it.
  popup->AddComponent<IgnoreUiRaycastWhenInactive>();
  // The skin's panel colour is used with its alpha forced to 1, so the dimmed screen does not show
  // through the panel.
  panel = Panel(popup, "Panel", kCenter, {0, 0}, size, {Skin().panel.r, Skin().panel.g, Skin().panel.b, 1});
  return popup;
}

GameObject* Panel(GameObject* parent, const std::string& name, const Vector2& anchor, const Vector2& position,
                  const Vector2& size, const Color& color) {
  return UiFactory::CreateImage(parent, name, anchor, position, size, color)->gameObject;
}

Text* Label(GameObject* parent, const std::string& name, const std::string& text, const Vector2& anchor,
            const Vector2& position, const Vector2& size, int fontSize, const Color& color) {
  return UiFactory::CreateText(parent, name, text, anchor, position, size, fontSize, TextAnchor::MiddleCenter, color);
}

Button* Routed(Component* target, GameObject* parent, const std::string& name, const std::string& caption,
               const Vector2& anchor, const Vector2& position, const Vector2& size, const Color& color) {
  Button* button = UiFactory::CreateButton(parent, name, caption, anchor, position, size, color);
  // The target receives the button's name, so the name must match a string its ButtonActions
  // compares against.
  button->AddButtonActions(target);
  return button;
}

Button* Bound(Component* target, const std::string& op, GameObject* parent, const std::string& name,
              const std::string& caption, const Vector2& anchor, const Vector2& position, const Vector2& size,
              const Color& color) {
  Button* button = UiFactory::CreateButton(parent, name, caption, anchor, position, size, color);
  button->AddListener(target, op);
  return button;
}

// Positions count from the pinned corner, so -24, -24 moves the box inwards: on a 1280-wide canvas
// it spans x 996 to 1256. The number reads 0 until the first CashDisplay update.
Text* CashCounter(GameObject* parent) {
  GameObject* box = Panel(parent, "CashBox", kTopRight, {-24, -24}, {260, 64});
  Label(box, "Caption", "CASH", kLeft, {14, 0}, {90, 50}, 24, Skin().muted);
  Text* cash = UiFactory::CreateText(box, "TotalCash", "0", kRight, {-14, 0}, {160, 50}, 32, TextAnchor::MiddleRight,
                                     Skin().highlight);
  box->AddComponent<CashDisplay>()->text = cash;
  return cash;
}

void CashDisplay::Update() {
  // Reading the stored balance on each update means code that changes the cash need not notify
  // this counter.
  if (text) text->text = std::to_string(Prefs::GetInt("VudozUdopAvailCash"));
}

}  // namespace ScreenKit

static const bool registered = [] {
  Registry::Class<ScreenKit::CashDisplay>("CashDisplay");
  return true;
}();
