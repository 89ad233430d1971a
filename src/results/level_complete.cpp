#include "results/level_complete.h"

#include <cmath>
#include <cstdlib>

#include "front_end/language/language_handler.h"
#include "game_state/game_manager.h"
#include "platform/core/game_object.h"
#include "platform/core/input.h"
#include "platform/core/log.h"
#include "platform/storage/prefs.h"
#include "platform/core/registry.h"
#include "platform/core/scene_manager.h"
#include "platform/core/time.h"
#include "platform/json/data_file.h"
#include "platform/tween/tween.h"
#include "platform/ui/back_button.h"
#include "results/results_links.h"
#include "results/results_page.h"
#include "run/enter_start_stunts.h"
#include "run/kerrow_enter_exit_car.h"
#include "run/r_vehicle_starter.h"
#include "run/pause_g_handler.h"
#include "run/run_outcome.h"
#include "run/run_stats.h"
#include "services/plugin_manager.h"

using ResultsPage::Show;

namespace {

// The driving controls belong to the run's vehicle registry.
void HideVehicleControls() {
  if (RVehicleStarter::obj) Show(RVehicleStarter::obj->mobilecontrols, false);
}

// The scene may keep the object hidden until the drive starts.
GameObject* FindEvenHidden(const std::string& name) {
  // The plain lookup comes first; the search by name is the fallback for a hidden object. If
  // several share the name, the first one listed is used.
  if (GameObject* obj = GameObject::Find(name)) return obj;
  auto all = GameObject::FindAllByName(name);
  return all.empty() ? nullptr : all.front();
}

bool Showing(const Ref<GameObject>& obj) { return obj && obj->activeSelf(); }

// A figure with at least two digits, the way the page prints its counters ("05", "120").
std::string TwoDigits(long value) {
  // Pads the magnitude and puts the sign back afterwards, so 7 gives "07", -5 gives "-05" and 120
  // stays "120".
  std::string digits = std::to_string(std::labs(value));
  if (digits.size() < 2) digits.insert(0, 2 - digits.size(), '0');
  return (value < 0 ? "-" : "") + digits;
}

void SetText(const Ref<Text>& label, const std::string& text) {
  if (label) label->text = text;
}

}  // namespace

void LevelComplete::Start() {
  Show(LCPage, false);
  obj = this;
  // A reference already set on the component is kept when no object of that name is found; the
  // music below follows the same rule.
  if (GameObject* canvas = FindEvenHidden("Kerrow_Canvas")) playcanvas = canvas;
  if (GameObject* music = FindEvenHidden("BGMusic")) bgmusic = music;
  // Next and retry replay the scene this page lives in.
  ResultsLinks::SetLoadedLevelName(SceneManager::ActiveSceneName());
  Invoke("HideLoading", 1.0f, [this] { Show(loading, false); });
}

void LevelComplete::ShowLCPage() {
  _isplayeed = false;
  pageOpened_ = true;
  ResultsPage::ClosePauseOfRun();
  ResultsPage::QuietRunVehicle();
  ResultsPage::Open(LCPage);
  HideVehicleControls();

  Tween::ScaleFrom(AwesomeImage, {{"x", 0}, {"y", 0}, {"z", 0}, {"time", 0.85}, {"delay", 1}, {"easetype", "easeInOutExpo"}});
  Tween::ScaleFrom(doubleRewardbtn, {{"x", 0}, {"y", 0}, {"z", 0}, {"time", 1.1}, {"delay", 1}, {"easetype", "easeInOutExpo"}});
  if (nxtbtns && nxtbtns->transform.childCount() > 2) {
    Tween::ScaleFrom(nxtbtns->transform.GetChild(0),
                     {{"x", 0}, {"y", 0}, {"z", 0}, {"time", 1.1}, {"delay", 1.5}, {"easetype", "easeInOutExpo"}});
    Tween::MoveFrom(nxtbtns->transform.GetChild(2), {{"x", -150}, {"time", 1.2}, {"delay", 1.5}, {"easetype", "easeInOutExpo"}});
  }
  Tween::MoveFrom(lcFreeCoinsbtn, {{"x", 1500}, {"time", 1.2}, {"delay", 1.5}, {"easetype", "easeInOutExpo"}});

  // The stunt cash is paid here and only here; next, retry and home pay nothing. The staged
  // reveal shows the same figure again, so the page never shows a bonus it did not pay.
  _damagebonus = static_cast<float>(earnedStuntCash);
  SetText(bonuscash, std::to_string(earnedStuntCash));
  GameManager::AddCash(earnedStuntCash);
  SetText(availablecash, std::to_string(Prefs::GetInt("VudozUdopAvailCash")));

  Show(bgmusic, false);
  Show(playercarsounds, false);
  // The damage picture taken when the vehicle came to rest, when there is one.
  if (DataFile::Exists(Kerrow_EnterExitCar::FILEPATH)) SetScreenShot(Kerrow_EnterExitCar::FILEPATH);
  SetCountInc();
  // The run's own figures: the damage its impacts did, and what the player pulled off.
  if (RunStats* stats = RunStats::inst.get()) {
    _damagepercentage = stats->damage;
    SetText(runSummary, LanguageHandler::Translate(stats->Summary()));
  }
  // The damage figure counts up while the page's buttons come in.
  StartCoroutine(AssignDamage());
}

// Reading also creates the counter: a missing key is stored as 0 first, so this getter can write
// to Prefs.
int LevelComplete::GetLCCount() {
  if (!Prefs::HasKey("StuntUltraCOunt")) Prefs::SetInt("StuntUltraCOunt", 0);
  return Prefs::GetInt("StuntUltraCOunt");
}

// The first page ever opened stores 1. It is called as the page opens, so next and retry do not
// raise the count again.
void LevelComplete::SetCountInc() { Prefs::SetInt("StuntUltraCOunt", GetLCCount() + 1); }

void LevelComplete::SetScreenShot(const std::string& spr) {
  if (screenshot) screenshot->sprite = spr;
}

void LevelComplete::OnNextClick() {
  GetLCCount();
  MoveToGame();
}

void LevelComplete::OnRetryClick() {
  GetLCCount();
  MoveToGame();
}

// Both flags are static and outlive a scene load, so they are reset by hand before the run starts
// over.
void LevelComplete::MoveToGame() {
  GameManager::replay = false;
  EnterStartStunts::startedstunts = false;
  SceneManager::LoadScene(ResultsLinks::LoadedLevelName());
}

void LevelComplete::OnHomeClick() {
  if (PauseGHandler* menu = PauseMenu()) menu->ClosePause();
  // Only a full stop is undone; a slowed or sped-up time scale is left as it is.
  if (Time::timeScale == 0) Time::timeScale = 1;
  EnterStartStunts::startedstunts = false;
  HideVehicleControls();
  Show(loading, true);
  SceneManager::LoadScene("Menu");
}

// Hides both popups whichever one was open, so the callers need not know.
void LevelComplete::ClosePrompts() {
  Show(sharepopup, false);
  Show(ratepopup, false);
}

void LevelComplete::RateNShareCLose() {
  ClosePrompts();
  MoveToGame();
}

void LevelComplete::OnShareClickOnPopup() {
  ClosePrompts();
  MoveToGame();
}

void LevelComplete::OnRateClickOnPopup() {
  ClosePrompts();
  MoveToGame();
}

// This just sets the mark. The button itself changes at the next focus event, in
// OnApplicationFocus.
void LevelComplete::Reward2X() { _isplayeed = true; }

// Coming back from the double-reward video keeps its button disabled and shows what was paid.
// A run the player turns away from stops on its pause page, unless a page is already up. The
// way to a two-player race never pauses: the other player's game goes on all the same.
void LevelComplete::OnApplicationFocus(bool hasFocus) {
  PauseGHandler* menu = PauseMenu();
  bool race = Prefs::GetInt("IsPlayingMultiPlayerMode") == 1;
  if (!hasFocus && !race && menu && !menu->isOpen() && !RunOutcome::Decided() && !BackButton::AnyShown()) {
    Log::Info("Focus lost: the run pauses");
    OnPauseClick();
  }
  if (doublereward) doublereward->interactable = !_isplayeed;
  Invoke("RefreshCash", 0.5f, [this] { SetText(availablecash, std::to_string(GameManager::GetAvailableCash())); });
}

void LevelComplete::PadPlugged() {
  PauseGHandler* menu = PauseMenu();
  bool race = Prefs::GetInt("IsPlayingMultiPlayerMode") == 1;
  if (!race && menu && !menu->isOpen() && !RunOutcome::Decided() && !BackButton::AnyShown()) {
    Log::Info(std::string(Input::padConnected() ? "Pad plugged in" : "Pad pulled out") + ": the run pauses");
    OnPauseClick();
  }
}

// The pause page is the run's pause menu; this page's pause operations open and close it in its
// driving variant.
PauseGHandler* LevelComplete::PauseMenu() const { return GetComponent<PauseGHandler>(); }

void LevelComplete::OnPauseClick() {
  PauseGHandler* menu = PauseMenu();
  if (!menu) return;
  if (menu->isOpen()) pauseClose();
  else menu->Open(true);
}

// Takes the menu's "resume" action and leaves the pause button alone, whereas ClosePause hides the
// button and closes the menu directly.
void LevelComplete::pauseClose() {
  if (PauseGHandler* menu = PauseMenu()) menu->ButtonActions("resume");
}

void LevelComplete::ClosePause() {
  Show(pausebtn, false);
  if (PauseGHandler* menu = PauseMenu()) menu->ClosePause();
}

// Closes the pause before reloading. Unlike MoveToGame it loads the active scene by name and
// leaves the replay and stunt flags untouched.
void LevelComplete::pauseRetry() {
  pauseClose();
  SceneManager::LoadScene(SceneManager::ActiveSceneName());
}

void LevelComplete::Update() {
  // Plugs before this run started are not this run's to answer.
  if (padChangesSeen < 0) padChangesSeen = Input::padChanges();
  if (padChangesSeen != Input::padChanges()) {
    padChangesSeen = Input::padChanges();
    PadPlugged();
  }
  // A pad's Start pauses the run and resumes it.
  if (Input::GetKeyDown("PadStart")) {
    PauseGHandler* menu = PauseMenu();
    if (menu && menu->isOpen()) pauseClose();
    else if (menu && !RunOutcome::Decided() && !BackButton::AnyShown()) menu->Open(true);
  }
  if (!Input::GetKeyDown("Escape")) return;
  // The run's back key is the run's: one press answers the topmost page and nothing else.
  Input::UseKeyDown("Escape");
  BackKey();
}

void LevelComplete::BackKey() {
  // A back button on screen takes the key first; the pause logic below runs when none was pressed.
  if (BackButton::PressTopmost()) return;
  // During the run: the pause page, as long as the run has no ending yet.
  PauseGHandler* menu = PauseMenu();
  // The order matters. On foot the menu has its own resume action, and an open pause page can be
  // closed even after the run is decided, while opening one requires a run without an ending.
  if (menu && menu->onFoot()) menu->ButtonActions("Charresume");
  else if (Showing(pausePage)) pauseClose();
  else if (!RunOutcome::Decided()) OnPauseClick();
}

void LevelComplete::pausemoregames() {
  if (auto* pm = PluginManager::Instance.get()) pm->MoreGames();
}

void LevelComplete::ShowMoreGames() {
  if (auto* pm = PluginManager::Instance.get()) pm->MoreGames();
}

void LevelComplete::back() { SceneManager::LoadScene("SelectRamp"); }

// Waits a second, then counts from 0 up to and including the damage, pausing 0.01 seconds before
// each figure. A damage of 30 takes 31 steps, from "00%" to "30%"; a negative one writes nothing.
Routine LevelComplete::AssignDamage() {
  co_await WaitForSeconds(1);
  for (int i = 0; i <= _damagepercentage; ++i) {
    co_await WaitForSeconds(0.01f);
    SetText(damage, TwoDigits(i) + "%");
  }
}

// Fills the figures one at a time with half a second before each, so the buttons begin to grow
// after about two seconds of waits.
Routine LevelComplete::ShowLCButtons() {
  co_await WaitForSeconds(0.5f);
  SetText(damagecash, TwoDigits(_damagecash));
  co_await WaitForSeconds(0.5f);
  // The bonus is a float, and lround rounds halves away from zero: 12.5 is shown as "13".
  SetText(bonuscash, TwoDigits(std::lround(_damagebonus)));
  co_await WaitForSeconds(0.5f);
  SetText(totalcash, std::to_string(GameManager::GetAvailableCash()));
  co_await WaitForSeconds(0.5f);
  Tween::ScaleTo(nxtbtns, {{"x", 1}, {"time", 0.5}, {"easetype", "easeOutBounce"}});
}

namespace {

// Tools start the page's routines the way the page itself does.
Registry::Caller Starts(Routine (LevelComplete::*routine)()) {
  // The cast is unchecked, so the component handed in has to be a LevelComplete. The call returns
  // at once with an empty value while the routine carries on in later frames, and its arguments
  // are ignored.
  return [routine](Component* c, const Value::List&, Value& out, std::string&) {
    auto* page = static_cast<LevelComplete*>(c);
    page->StartCoroutine((page->*routine)());
    out = Value();
    return true;
  };
}

// The last two entries go through Starts because a Routine has to be handed to StartCoroutine,
// while the plain operations are bound directly to their methods.
const bool registered = [] {
  Registry::Class<LevelComplete>("LevelComplete")
      .Static("obj", &LevelComplete::obj)
      .Static("playercarsounds", &LevelComplete::playercarsounds)
      .Field("earnedStuntCash", &LevelComplete::earnedStuntCash)
      .Field("LCPage", &LevelComplete::LCPage)
      .Field("nxtbtns", &LevelComplete::nxtbtns)
      .Field("AwesomeImage", &LevelComplete::AwesomeImage)
      .Field("doubleRewardbtn", &LevelComplete::doubleRewardbtn)
      .Field("lcFreeCoinsbtn", &LevelComplete::lcFreeCoinsbtn)
      .Field("doublereward", &LevelComplete::doublereward)
      .Field("bonuscash", &LevelComplete::bonuscash)
      .Field("availablecash", &LevelComplete::availablecash)
      .Field("damagecash", &LevelComplete::damagecash)
      .Field("totalcash", &LevelComplete::totalcash)
      .Field("damage", &LevelComplete::damage)
      .Field("runSummary", &LevelComplete::runSummary)
      .Field("screenshot", &LevelComplete::screenshot)
      .Field("loading", &LevelComplete::loading)
      .Field("pausePage", &LevelComplete::pausePage)
      .Field("pausebtn", &LevelComplete::pausebtn)
      .Field("sharepopup", &LevelComplete::sharepopup)
      .Field("ratepopup", &LevelComplete::ratepopup)
      .Field("bgmusic", &LevelComplete::bgmusic)
      .Field("playcanvas", &LevelComplete::playcanvas)
      .Field("_damagepercentage", &LevelComplete::_damagepercentage)
      .Field("_damagecash", &LevelComplete::_damagecash)
      .Field("_damagebonus", &LevelComplete::_damagebonus)
      .Field("_isplayeed", &LevelComplete::_isplayeed)
      .Op("ShowLCPage", &LevelComplete::ShowLCPage)
      .Op("GetLCCount", &LevelComplete::GetLCCount)
      .Op("SetCountInc", &LevelComplete::SetCountInc)
      .Op("SetScreenShot", &LevelComplete::SetScreenShot)
      .Op("OnNextClick", &LevelComplete::OnNextClick)
      .Op("OnRetryClick", &LevelComplete::OnRetryClick)
      .Op("MoveToGame", &LevelComplete::MoveToGame)
      .Op("OnHomeClick", &LevelComplete::OnHomeClick)
      .Op("RateNShareCLose", &LevelComplete::RateNShareCLose)
      .Op("OnShareClickOnPopup", &LevelComplete::OnShareClickOnPopup)
      .Op("OnRateClickOnPopup", &LevelComplete::OnRateClickOnPopup)
      .Op("Reward2X", &LevelComplete::Reward2X)
      .Op("OnPauseClick", &LevelComplete::OnPauseClick)
      .Op("pauseClose", &LevelComplete::pauseClose)
      .Op("pauseRetry", &LevelComplete::pauseRetry)
      .Op("pausemoregames", &LevelComplete::pausemoregames)
      .Op("ShowMoreGames", &LevelComplete::ShowMoreGames)
      .Op("back", &LevelComplete::back)
      .RawOp("AssignDamage", false, Starts(&LevelComplete::AssignDamage))
      .RawOp("ShowLCButtons", false, Starts(&LevelComplete::ShowLCButtons));
  return true;
}();

}  // namespace
