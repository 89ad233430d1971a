/*
 * Leads the player through the tutorial, from the first popups to the finish trigger. Delayed
 * calls by name space out the steps: the welcome popup, its confirmation, the swipe hint, then the
 * joystick popup. Separately, Update watches the car for its first flight and shows the air hint
 * once. Entering the trigger marks the tutorial done and replaces the driving interface with the
 * closing page, from which TutorialDone loads the ramp screen.
 */
#include "front_end/tutorial_manager.h"

#include "front_end/screen_kit.h"
#include "platform/core/game_object.h"
#include "platform/core/input.h"
#include "platform/core/registry.h"
#include "platform/core/scene_manager.h"
#include "platform/core/time.h"
#include "platform/physics/collider.h"
#include "platform/sdk/game_analytics/game_analytics.h"
#include "platform/storage/prefs.h"
#include "platform/tween/tween.h"
#include "platform/ui/text.h"
#include "platform/vehicle/vehicle_controller.h"
#include "run/kerrow_enter_exit_car.h"
#include "services/plugin_manager.h"

using ScreenKit::Show;

void TutorialManager::Start() {
  if (!Prefs::HasKey("IsTutorialDone")) Prefs::SetInt("IsTutorialDone", 0);
  // The player sees the scene for a moment before the first hint.
  Invoke("CallWelcomnePopUp", 0.5f);
}

void TutorialManager::CallWelcomnePopUp() {
  if (Prefs::GetInt("welcomePopUp") == 0) Show(welcomePopUp, true);
}

void TutorialManager::WelcomeOk() {
  Show(welcomePopUp, false);
  Invoke("SwipeOk", 0.4f);
}

// Called just before a hint is shown, so the wording follows the input device of that moment: a
// pad connected between two hints changes the second one. Text objects that are not set are
// skipped.
void TutorialManager::NameTheControls() {
  bool pad = Input::padConnected();
  if (walkText) walkText->text = pad ? kWalkPad : kWalkKeys;
  if (controlsText) controlsText->text = pad ? kControlsPad : kControlsKeys;
  if (airText) airText->text = pad ? kAirPad : kAirKeys;
}

// A first flight, however short (a tenth of a second off the ground), brings up the air hint.
void TutorialManager::Update() {
  if (airHintShown || !airHint) return;
  Kerrow_EnterExitCar* car = Kerrow_EnterExitCar::obj.get();
  // Stays null unless the player sits in the car, so time on foot does not count as flight.
  VehicleController* controller = car && car->isPlayerIn ? car->carController.get() : nullptr;
  if (!controller || !controller->canControl()) return;
  // Counts time with all wheels off the ground; one wheel touching resets it to zero. At 0.03
  // seconds a frame the sum runs 0.03, 0.06, 0.09, 0.12, so the hint appears on the fourth frame.
  airborne_ = controller->groundedWheels() == 0 ? airborne_ + Time::deltaTime : 0;
  if (airborne_ < 0.1f) return;
  // Set before the hint is shown, so later jumps return at the top of Update and the hint does not
  // come back.
  airHintShown = true;
  NameTheControls();
  Show(airHint, true);
  Invoke("AirHintFalse", kAirHintSeconds);
}

void TutorialManager::AirHintFalse() { Show(airHint, false); }

void TutorialManager::SwipeOk() {
  NameTheControls();
  Show(swipeObj, true);
}

void TutorialManager::SwipeOk1() {
  Show(swipeObj, false);
  Invoke("JoustickTrue", 0.8f);
}

void TutorialManager::JoustickTrue() { Show(JoustickPopup, true); }

void TutorialManager::JoustickOk() { Show(JoustickPopup, false); }

void TutorialManager::MakecontrolsFalse() {
  NameTheControls();
  Invoke("ControlsFalse", 2.5f);
}

void TutorialManager::ControlsFalse() { Show(controls, false); }

void TutorialManager::TutorialDone() { SceneManager::LoadScene("SelectRamp"); }

void TutorialManager::OnTriggerEnter(Collider& other) {
  // Other objects may cross the finish; the tag lets just the player's end the tutorial.
  if (!other.gameObject || other.gameObject->tag != "Player") return;
  Prefs::SetInt("IsTutorialDone", 1);
  for (auto& ui : drivingInterface) Show(ui, false);
  // The finish can come while the air hint is still up. The pending AirHintFalse then hides it a
  // second time, which changes nothing.
  Show(airHint, false);
  Show(AwesomePage, true);
  // The title grows from zero width and height with an elastic overshoot over half a second,
  // starting 0.2 seconds after the page appears.
  Tween::ScaleFrom(title, {{"x", 0}, {"y", 0}, {"time", 0.5}, {"easeType", "easeOutElastic"}, {"delay", 0.2}});
  Show(audio, true);
  if (auto* pm = PluginManager::Instance.get()) pm->ShowLevelCompletedInterstitialAd();
  GameAnalytics::NewProgressionEvent(GAProgressionStatus::Tutorial, "TutorialCompleted");
}

// Steps started through Invoke are registered here under the same strings, so a method and its
// name must change together.
static const bool registered = [] {
  Registry::Class<TutorialManager>("TutorialManager")
      .Static("inst", &TutorialManager::inst)
      .Field("welcomePopUp", &TutorialManager::welcomePopUp)
      .Field("swipeObj", &TutorialManager::swipeObj)
      .Field("JoustickPopup", &TutorialManager::JoustickPopup)
      .Field("controls", &TutorialManager::controls)
      .Field("AwesomePage", &TutorialManager::AwesomePage)
      .Op("CallWelcomnePopUp", &TutorialManager::CallWelcomnePopUp)
      .Op("WelcomeOk", &TutorialManager::WelcomeOk)
      .Op("SwipeOk", &TutorialManager::SwipeOk)
      .Op("SwipeOk1", &TutorialManager::SwipeOk1)
      .Op("JoustickTrue", &TutorialManager::JoustickTrue)
      .Op("JoustickOk", &TutorialManager::JoustickOk)
      .Op("MakecontrolsFalse", &TutorialManager::MakecontrolsFalse)
      .Op("ControlsFalse", &TutorialManager::ControlsFalse)
      .Op("TutorialDone", &TutorialManager::TutorialDone)
      .Op("AirHintFalse", &TutorialManager::AirHintFalse)
      .Field("airHintShown", &TutorialManager::airHintShown);
  return true;
}();
