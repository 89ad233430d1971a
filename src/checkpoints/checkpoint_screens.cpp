#include "checkpoints/checkpoint_screens.h"

#include <string>

#include "checkpoints/save_me.h"
#include "checkpoints/skip_level_manager.h"
#include "platform/core/game_object.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"
#include "platform/ui/ui_factory.h"

// Laid out on the 1280x720 reference canvas: the continue popup hangs from the top edge, the skip
// offers stand in a row along the bottom, so a popup and offers that open together never overlap.
namespace {

constexpr Vector2 kTop{0.5f, 1};
constexpr Vector2 kBottom{0.5f, 0};
constexpr Vector2 kCenter{0.5f, 0.5f};
constexpr Color kPanel{0.12f, 0.16f, 0.28f, 0.95f};
constexpr Color kGreen{0.2f, 0.7f, 0.3f, 1};
constexpr Color kOrange{0.95f, 0.55f, 0.1f, 1};
constexpr Color kGrey{0.45f, 0.45f, 0.5f, 1};

GameObject* BuildPopup(GameObject* canvas, SaveMeCheckpoint& cp) {
  GameObject* popup = UiFactory::CreateImage(canvas, "SaveMePopUp", kTop, {0, -30}, {620, 230}, kPanel)->gameObject;
  UiFactory::CreateText(popup, "Title", "CAUGHT!", kTop, {0, -20}, {580, 50}, 40);
  UiFactory::CreateText(popup, "Message", "Watch a video to continue from the checkpoint", kTop, {0, -80}, {580, 40}, 24);
  UiFactory::CreateButton(popup, "SaveBtn", "CONTINUE", kBottom, {-140, 20}, {240, 70}, kGreen)->AddListener(&cp, "SavePlayer");
  UiFactory::CreateButton(popup, "CloseSaveBtn", "NO THANKS", kBottom, {140, 20}, {240, 70}, kGrey)->AddListener(&cp, "closesave");
  if (auto* first = dynamic_cast<SaveMe1*>(&cp)) {
    // The first checkpoint also offers to skip level 2 outright.
    GameObject* skip = UiFactory::CreateImage(popup, "VideoToSkipLevel", {1, 0.5f}, {160, 0}, {150, 90}, kPanel)->gameObject;
    UiFactory::CreateButton(skip, "SkipLevelBtn", "SKIP LEVEL", kCenter, {0, 0}, {140, 70}, kOrange)->AddListener(first, "SkipLevel");
    first->videoToSkipLevel = skip;
  }
  popup->SetActive(false);
  return popup;
}

GameObject* BuildOffer(GameObject* canvas, SkipLevelManager& manager, int level, float x) {
  std::string n = std::to_string(level);
  GameObject* offer = UiFactory::CreateImage(canvas, "VideoToSkipLevel" + n, kBottom, {x, 40}, {400, 280}, kPanel)->gameObject;
  UiFactory::CreateText(offer, "Title", "SKIP LEVEL " + n + "?", kTop, {0, -20}, {380, 50}, 36);
  UiFactory::CreateText(offer, "Message", "Watch a video to skip this level and play the next ramp", kTop, {0, -80}, {380, 80}, 22);
  UiFactory::CreateButton(offer, "SkipLevel" + n + "Btn", "SKIP", kBottom, {-90, 20}, {160, 70}, kOrange)
      ->AddListener(&manager, "SkipLevel" + n);
  UiFactory::CreateButton(offer, "CloseSkipBtn", "CLOSE", kBottom, {90, 20}, {160, 70}, kGrey)->AddListener(&manager, "Close");
  offer->SetActive(false);
  return offer;
}

}  // namespace

void BuildCheckpointScreens(GameObject* canvas, GameObject* controls, GameObject* ramps) {
  auto* manager = GameObject::Create("SkipLevelManager")->AddComponent<SkipLevelManager>();
  manager->videoToSkipLevel2 = BuildOffer(canvas, *manager, 2, -420);
  manager->videoToSkipLevel4 = BuildOffer(canvas, *manager, 4, 0);
  manager->videoToSkipLevel6 = BuildOffer(canvas, *manager, 6, 420);
  if (!ramps) return;
  for (SaveMeCheckpoint* cp : ramps->GetComponentsInChildren<SaveMeCheckpoint>(true)) {
    cp->savemeObj = BuildPopup(canvas, *cp);
    cp->controls = controls;
  }
}
