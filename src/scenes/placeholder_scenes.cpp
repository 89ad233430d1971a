/*
 * Shows a title and one button that leads to the next scene. BuildPlaceholder attaches the screen
 * component to the canvas and binds the button to it by the registered name "Continue", and the
 * scene builder then sets what else that press must record.
 */
#include "scenes/placeholder_scenes.h"

#include <string>

#include "platform/core/game_object.h"
#include "platform/storage/prefs.h"
#include "platform/core/registry.h"
#include "platform/core/scene.h"
#include "platform/core/scene_manager.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_factory.h"

namespace {

// Loads the next scene of the road when its button is pressed.
class PlaceholderScreen : public Component {
 public:
  std::string nextScene;
  bool marksTutorialDone = false;
  void Continue() {
    // Stored before the load is requested, so the next scene already finds the flag set.
    if (marksTutorialDone) Prefs::SetInt("IsTutorialDone", 1);
    SceneManager::LoadScene(nextScene);
  }
};

const bool registered = [] {
  Registry::Class<PlaceholderScreen>("PlaceholderScreen")
      .Field("nextScene", &PlaceholderScreen::nextScene)
      .Op("Continue", &PlaceholderScreen::Continue);
  return true;
}();

PlaceholderScreen* BuildPlaceholder(const std::string& title, const std::string& next) {
  GameObject* canvas = UiFactory::CreateCanvas("Canvas");
  UiFactory::CreatePanel(canvas, "Backdrop", {0.08f, 0.12f, 0.2f, 1});
  UiFactory::CreateText(canvas, "Title", title, {0.5f, 0.5f}, {0, 120}, {900, 120}, 72);
  auto* screen = canvas->AddComponent<PlaceholderScreen>();
  screen->nextScene = next;
  Button* go = UiFactory::CreateButton(canvas, "Continue", "Continue", {0.5f, 0.5f}, {0, -80}, {320, 90});
  go->AddListener(screen, "Continue");
  return screen;
}

}  // namespace

void BuildTutorialScene(Scene&) {
  // Seeds the key only when it is absent, so a player who has finished keeps the stored 1.
  if (!Prefs::HasKey("IsTutorialDone")) Prefs::SetInt("IsTutorialDone", 0);
  // Finishing the tutorial run is what marks it done.
  BuildPlaceholder("Tutorial", "SelectRamp")->marksTutorialDone = true;
}
