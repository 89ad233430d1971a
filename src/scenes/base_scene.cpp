#include "scenes/base_scene.h"

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"
#include "platform/ui/ui_factory.h"
#include "services/ads/menu_ad_handler_velmora.h"

void BuildBaseScene(Scene&) {
  GameObject* canvas = UiFactory::CreateCanvas("Canvas");
  auto* handler = canvas->AddComponent<MenuAdHandler_Velmora>();
  // The house ad: the advertised game's picture on a dimmed page; a tap on the picture opens its
  // store page, the close button goes on to the game.
  GameObject* panel = UiFactory::CreatePanel(canvas, "MenuAd", {0, 0, 0, 0.85f});
  Button* picture = UiFactory::CreateButton(panel, "MenuAdPicture", "", {0.5f, 0.5f}, {0, 0}, {600, 372}, {1, 1, 1, 1});
  picture->AddListener(handler, "OnAdClick");
  UiFactory::CreateButton(panel, "MenuAdClose", "X", {0.5f, 0.5f}, {330, 215}, {70, 70}, {0.35f, 0.35f, 0.4f, 1})
      ->AddListener(handler, "Close");
  panel->SetActive(false);
  handler->MenuAd = panel;
  handler->menuAd = picture->gameObject->GetComponent<Image>();
}
