#include "checkpoints/checkpoint_screens.h"

#include <string>

#include "checkpoints/save_me.h"
#include "checkpoints/skip_level_manager.h"
#include "front_end/screen_kit.h"
#include "platform/core/game_object.h"
#include "platform/ui/back_button.h"
#include "platform/ui/button.h"

// Laid out on the 1280x720 reference canvas in the front end's skin: the continue popup hangs
// from the top edge, the skip offers stand in a row along the bottom, so a popup and offers that
// open together never overlap.
namespace {

using namespace ScreenKit;

GameObject* BuildPopup(GameObject* canvas, SaveMeCheckpoint& cp) {
  GameObject* popup = Panel(canvas, "SaveMePopUp", kTop, {0, -30}, {620, 230});
  Label(popup, "Title", "CAUGHT!", kTop, {0, -20}, {580, 50}, 40);
  Label(popup, "Message", "Watch a video to continue from the checkpoint", kTop, {0, -80}, {580, 40}, 24);
  Bound(&cp, "SavePlayer", popup, "SaveBtn", "CONTINUE", kBottom, {-140, 20}, {240, 70}, Skin().green);
  // The back key answers the popup as NO THANKS does.
  popup->AddComponent<BackButton>()->button =
      Bound(&cp, "closesave", popup, "CloseSaveBtn", "NO THANKS", kBottom, {140, 20}, {240, 70}, Skin().grey);
  if (auto* first = dynamic_cast<SaveMe1*>(&cp)) {
    // The first checkpoint also offers to skip level 2 outright.
    GameObject* skip = Panel(popup, "VideoToSkipLevel", kRight, {160, 0}, {150, 90});
    Bound(first, "SkipLevel", skip, "SkipLevelBtn", "SKIP LEVEL", kCenter, {0, 0}, {140, 70});
    first->videoToSkipLevel = skip;
  }
  popup->SetActive(false);
  return popup;
}

GameObject* BuildOffer(GameObject* canvas, SkipLevelManager& manager, int level, float x) {
  std::string n = std::to_string(level);
  GameObject* offer = Panel(canvas, "VideoToSkipLevel" + n, kBottom, {x, 40}, {400, 280});
  Label(offer, "Title", "SKIP LEVEL " + n + "?", kTop, {0, -20}, {380, 50}, 36);
  Label(offer, "Message", "Watch a video to skip this level and play the next ramp", kTop, {0, -80}, {380, 80}, 22);
  Bound(&manager, "SkipLevel" + n, offer, "SkipLevel" + n + "Btn", "SKIP", kBottom, {-90, 20}, {160, 70});
  offer->AddComponent<BackButton>()->button =
      Bound(&manager, "Close", offer, "CloseSkipBtn", "CLOSE", kBottom, {90, 20}, {160, 70}, Skin().grey);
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
