/*
 * Maps button names to page changes, scene loads and the stopping of game time. Open freezes time
 * in the driving variant and sets `timeStopped_`; RunTime undoes both and comes before each scene
 * change, while OnDestroy covers a menu that is removed with time still stopped. An unknown button
 * name does nothing.
 */
#include "run/pause_g_handler.h"

#include "multiplayer/multi_player_ui_handler.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/core/scene_manager.h"
#include "platform/core/time.h"
#include "platform/storage/prefs.h"
#include "platform/ui/ui_layout.h"
#include "services/plugin_manager.h"

namespace {

void Show(const Ref<GameObject>& obj, bool on) {
  if (!obj) return;
  obj->SetActive(on);
  if (on) UiLayout::BringToFront(*obj);
}

}  // namespace

void PauseGHandler::RunTime() {
  Time::timeScale = 1;
  timeStopped_ = false;
}

void PauseGHandler::ButtonActions(const std::string& clicked) {
  if (clicked == "Pause") {
    Open(true);
    if (PluginManager::Instance) PluginManager::Instance->ShowLevelFailedInterstitialAd();
  }
  if (clicked == "CharPause") Open(false);
  if (clicked == "resume") {
    Show(pauseObj, false);
    Show(control, true);
    Show(Controlresume, false);
    RunTime();
  }
  if (clicked == "Charresume") {
    // The on-foot variant left game time running, so there is nothing to restart here.
    Show(pauseObj, false);
    Show(CharControl, true);
    Show(CharControlResume, false);
  }
  if (clicked == "restart") {
    RunTime();
    SceneManager::LoadScene("GamePlay");
  }
  // The page stays open over the store, but the game runs again.
  if (clicked == "moregames") {
    RunTime();
    if (PluginManager::Instance) PluginManager::Instance->MoreGames();
  }
  if (clicked == "home") {
    RunTime();
    SceneManager::LoadScene("Menu");
  }
  if (clicked == "homemultiplayer") {
    RunTime();
    multiPlayerUiHandler::LeaveRace("Menu");
  }
}

void PauseGHandler::Open(bool driving) {
  // The page is raised before the resume button, so it does not end up covering the button.
  Show(pauseObj, true);
  Show(driving ? control : CharControl, false);
  Show(driving ? Controlresume : CharControlResume, true);
  if (!driving) return;
  Time::timeScale = 0;
  timeStopped_ = true;
}

bool PauseGHandler::isOpen() const { return pauseObj && pauseObj->activeSelf(); }
bool PauseGHandler::onFoot() const { return isOpen() && CharControlResume && CharControlResume->activeSelf(); }

void PauseGHandler::ClosePause() {
  // Read before the page is hidden, since isOpen would be false afterwards. If the page was closed
  // and this menu had not stopped time, the time scale is left as it is.
  bool open = isOpen();
  Show(pauseObj, false);
  Show(Controlresume, false);
  Show(CharControlResume, false);
  if (open || timeStopped_) RunTime();
}

void PauseGHandler::OnDestroy() {
  // The flag limits this to a stop made by this menu, leaving a scale set elsewhere alone.
  if (timeStopped_) Time::timeScale = 1;
}

static const bool registered = [] {
  Registry::Class<PauseGHandler>("PauseGHandler")
      .Field("pauseObj", &PauseGHandler::pauseObj)
      .Field("control", &PauseGHandler::control)
      .Field("CharControl", &PauseGHandler::CharControl)
      .Field("Controlresume", &PauseGHandler::Controlresume)
      .Field("CharControlResume", &PauseGHandler::CharControlResume)
      .Op("ButtonActions", &PauseGHandler::ButtonActions);
  return true;
}();
