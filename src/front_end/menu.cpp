/*
 * Runs the main menu: it switches pages, opens the other scenes, passes buttons on to the plugin
 * services and credits gifts. Awake resets the multiplayer mode and hides the covers, and Start
 * publishes the menu in obj. Claiming the daily bonus leads to ShowMenu, which animates the
 * buttons in, schedules the play button's pulse and starts the camera. Handlers that open a
 * covering page switch mpage off, and OnHomeClick brings it back.
 */
#include "front_end/menu.h"

#include "front_end/daily_bonus_manager.h"
#include "front_end/screen_kit.h"
#include "front_end/settings_handler.h"
#include "game_state/game_constants.h"
#include "game_state/game_manager.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/core/scene_manager.h"
#include "platform/sdk/game_analytics/game_analytics.h"
#include "platform/storage/prefs.h"
#include "platform/tween/tween.h"
#include "platform/ui/graphic.h"
#include "results/results_links.h"
#include "services/plugin_manager.h"

using ScreenKit::Show;

namespace {


// Fetched anew at each use and null while no plugin manager is registered, so callers test it and
// skip the service.
PluginManager* Services() { return PluginManager::Instance.get(); }

// A side button of the entry animation: it rises from `fromY` and pops up from nothing.
void RiseIn(const Ref<GameObject>& button, float fromY, float delay) {
  // The delay applies to the move alone; the scaling below has none and starts at once.
  Tween::MoveFrom(button, {{"y", fromY}, {"time", 0.5}, {"easeType", "easeOutBack"}, {"delay", delay}});
  Tween::ScaleFrom(button, {{"x", 0}, {"y", 0}, {"time", 0.2}, {"easeType", "easeOutBounce"}});
}

}  // namespace

void Menu::Awake() {
  // MultiPlayer sets this to 1, so coming back to the menu returns the game to single play.
  Prefs::SetInt("IsPlayingMultiPlayerMode", 0);
  Show(setpage, false);
  Show(loading, false);
  SettingsHandler::CreateDefaults();
  SettingsHandler::ApplyStoredLevels();
}

void Menu::Start() {
  obj = this;
  // popcoinsclose stores the 1, so the gift panel is hidden once its coins have been taken.
  if (Prefs::GetInt("popcoins") == 1) Show(popcoins, false);
}

void Menu::OnPlayClick() {
  Tween::PunchScale(startgame, {{"x", 1.1}, {"y", 1.1}, {"time", 0.5}});
  Tween::ScaleFrom(ThemeSelection, {{"x", 0}, {"y", 0}, {"time", 0.5}});
  Show(mpage, false);
  Show(setpage, false);
  Show(loading, true);
  // The load is put off by 0.1 s, after the loading cover has been switched on. The method is
  // given as a string, so renaming GameScene means changing it here too.
  Invoke("GameScene", 0.1f);
}

void Menu::GameScene() { SceneManager::LoadScene("CharSelection"); }

void Menu::MultiPlayer() {
  if (Prefs::GetInt("IsTutorialDone") == 0) {
    if (auto* pm = Services()) pm->ShowToast("Complete Tutorial to unlock MultiPlayer");
    return;
  }
  // Only a finished tutorial (1) opens the race; a negative value is no better than 0.
  if (Prefs::GetInt("IsTutorialDone") < 0) return;
  // A build without the race lobby says so instead of leaving the loading cover up.
  if (!SceneManager::IsRegistered("LaunchMultiplayer")) {
    if (auto* pm = Services()) pm->ShowToast("MultiPlayer is coming soon");
    return;
  }
  Show(loading, true);
  // Stored before the load is requested, so the mode is already set when the lobby scene starts.
  Prefs::SetInt("IsPlayingMultiPlayerMode", 1);
  SceneManager::LoadScene("LaunchMultiplayer");
  GameAnalytics::NewDesignEvent("MULTIPLAYER:clikcedMultiplayer");
}

void Menu::ThemeSelectionOn() {
  Show(mpage, false);  // the panel takes the whole screen, and the back key closes it first
  Show(ThemeSelection, true);
}

void Menu::CityThemeButton() {
  // The cover goes up before the load is requested, as in the other handlers that open a scene.
  Show(loading, true);
  SceneManager::LoadScene("URGame");
  Show(ThemeSelection, false);
}

void Menu::AvatarThemeButton() {
  Show(loading, true);
  SceneManager::LoadScene("Avatar1");
  Show(ThemeSelection, false);
}

void Menu::StartGame() {
  Show(loading, true);
  SceneManager::LoadScene("URGame");
}

void Menu::OnSettingsClick() {
  Show(mpage, false);
  Show(setpage, true);
  GameAnalytics::NewDesignEvent("MENU:settings");
}

void Menu::newSettingsClick() { Show(mpage, false); }

void Menu::OnHelpClick() {
  // A child stays hidden while its parent is inactive, so the page's parent is switched on as
  // well.
  if (helppage && helppage->parent()) helppage->parent()->SetActive(true);
  Show(helppage, true);
  Show(helpblackbg, true);
  Show(mpage, false);  // the help page covers the menu; the back key closes it first
  Tween::ScaleFrom(helppage, {{"x", 0}, {"y", 0}, {"time", 0.5}});
}

// Closes settings, help and theme selection alike, so nobody has to record which of them was open.
void Menu::OnHomeClick() {
  Show(mpage, true);
  Show(setpage, false);
  Show(helppage, false);
  Show(helpblackbg, false);
  if (ThemeSelection && ThemeSelection->activeSelf()) ThemeSelection->SetActive(false);
}

void Menu::OnMoreGamesClick() {
  if (auto* pm = Services()) pm->MoreGames();
  GameAnalytics::NewDesignEvent("MENU:moregames");
}

void Menu::Ach() {
  if (auto* pm = Services()) pm->ShowAcheivments();
  GameAnalytics::NewDesignEvent("MENU:Ach");
}

void Menu::Ldb() {
  if (auto* pm = Services()) pm->ShowLeaderboard();
  GameAnalytics::NewDesignEvent("MENU:Ldb");
}

void Menu::MenuFbShare() {
  ResultsLinks::OpenShareSheet(subject, body, GameConstants::FB_PACKAGENAME);
  GameAnalytics::NewDesignEvent("MENU:fbshare");
}

void Menu::sharefbbutton() {
  if (auto* pm = Services()) pm->NativeShare(NativeShare::FACEBOOK);
}

void Menu::popcoinsclose() {
  // Closing the panel is what pays the 1000; the flag stored below keeps the panel hidden at later
  // starts.
  GameManager::AddCash(1000);
  Show(popcoins, false);
  Prefs::SetInt("popcoins", 1);
}

void Menu::ClaimButtonClick() {
  DailyBonusManager* bonus = DailyBonusManager::obj.get();
  // Without a bonus manager nothing happens: no cash is paid and the menu is not brought in from
  // here.
  if (!bonus) return;
  bonus->dailyBonusON = false;
  Show(bonus->dailyBonusPopup, false);
  int day = bonus->day;
  int amount = 0;
  // Days count from 1 and the array from 0: day 3 pays dailyCoins[2]. From day 7 on the seventh
  // amount is paid, so day 9 pays dailyCoins[6], and the array must keep at least seven entries.
  if (day >= 1 && day <= 6) amount = dailyCoins[day - 1];
  else if (day > 6) amount = dailyCoins[6];
  // With the bonus dealt with, the menu comes in.
  ShowMenu();
  // A day below 1 has no reward, but the menu has already been shown by then, so the player is not
  // left on an empty screen.
  if (day < 1) return;
  GameManager::AddCash(amount);
  if (auto* pm = Services()) pm->ShowToast(std::to_string(amount) + " Cash Added Successfully");
}

void Menu::ShowMenu() {
  Show(mpage, true);
  // The entrance is staged by delays: the title at 0.5 s, the two play buttons at 0.9 s and the
  // side buttons' moves from 1.3 to 2.3 s.
  Tween::ScaleFrom(title, {{"x", 0}, {"y", 0}, {"time", 0.5}, {"easeType", "easeInOutBounce"}, {"delay", 0.5}});
  RiseIn(moregames, -115, 1.3f);
  RiseIn(helpbtn, -115, 1.5f);
  RiseIn(settings, -115, 2.1f);
  RiseIn(AchBtn, 1000, 2.3f);
  RiseIn(LdbBnt, 1000, 2.3f);
  // The list holds addresses, so both Refs are used in place without being copied.
  for (auto* b : {&startgame, &multiPlaterBtn})
    Tween::ScaleFrom(*b, {{"x", 0}, {"y", 0}, {"time", 0.2}, {"easeType", "easeOutBounce"}, {"delay", 0.9}});
  // The last side buttons start to move at 2.3 s and take 0.5 s, so they are done at 2.8 s, just
  // before the pulse is set up. Keep this delay above that sum when changing the timings.
  Invoke("SetBlinker", 3.0f);
  MoveCamera();
}

void Menu::SetBlinker() {
  // The pulse loops, and nothing here stops it. Its own 1.5 s delay comes on top of the 3 s in
  // ShowMenu, so the first one shows about 4.5 s after the menu comes in.
  Tween::PunchScale(startgame, {{"x", 0.35}, {"y", 0.35}, {"looptype", "loop"}, {"delay", 1.5}, {"time", 2}});
}

void Menu::MoveCamera() {
  // The tweens overlap: the second turn starts at 3.5 s and the second move at 5 s, while the
  // first pair is set to run for 12 s. The last move ends at 17 s (5 + 12), so delays and times
  // have to be tuned together.
  Tween::MoveTo(cam, {{"x", 740}, {"y", 875}, {"time", 12}});
  Tween::RotateTo(cam, {{"x", 25}, {"time", 12}});
  Tween::RotateTo(cam, {{"x", 65}, {"y", 90}, {"time", 5}, {"delay", 3.5}});
  Tween::MoveTo(cam, {{"x", 720}, {"y", 900}, {"time", 12}, {"delay", 5}});
}

void Menu::RestoreImg() {
  if (!title) return;
  // Only the opacity is set, so the title keeps its tint; a title without an Image is left alone.
  if (auto* image = title->GetComponent<Image>()) image->color.a = 1;
}

// Binds the names to the members at program start. obj, subject, body and loadedlevelname belong
// to the class and not to one menu, so they are entered with Static instead of Field.
static const bool registered = [] {
  Registry::Class<Menu>("Menu")
      .Static("obj", &Menu::obj)
      .Static("subject", &Menu::subject)
      .Static("body", &Menu::body)
      .Static("loadedlevelname", &Menu::loadedlevelname)
      .Field("mpage", &Menu::mpage)
      .Field("setpage", &Menu::setpage)
      .Field("helppage", &Menu::helppage)
      .Field("ThemeSelection", &Menu::ThemeSelection)
      .Field("loading", &Menu::loading)
      .Field("popcoins", &Menu::popcoins)
      .Field("cam", &Menu::cam)
      .Field("dailyCoins", &Menu::dailyCoins)
      .Op("OnPlayClick", &Menu::OnPlayClick)
      .Op("GameScene", &Menu::GameScene)
      .Op("MultiPlayer", &Menu::MultiPlayer)
      .Op("ThemeSelectionOn", &Menu::ThemeSelectionOn)
      .Op("CityThemeButton", &Menu::CityThemeButton)
      .Op("AvatarThemeButton", &Menu::AvatarThemeButton)
      .Op("StartGame", &Menu::StartGame)
      .Op("OnSettingsClick", &Menu::OnSettingsClick)
      .Op("newSettingsClick", &Menu::newSettingsClick)
      .Op("OnHelpClick", &Menu::OnHelpClick)
      .Op("OnHomeClick", &Menu::OnHomeClick)
      .Op("OnMoreGamesClick", &Menu::OnMoreGamesClick)
      .Op("Ach", &Menu::Ach)
      .Op("Ldb", &Menu::Ldb)
      .Op("MenuFbShare", &Menu::MenuFbShare)
      .Op("sharefbbutton", &Menu::sharefbbutton)
      .Op("popcoinsclose", &Menu::popcoinsclose)
      .Op("ClaimButtonClick", &Menu::ClaimButtonClick)
      .Op("ShowMenu", &Menu::ShowMenu)
      .Op("SetBlinker", &Menu::SetBlinker)
      .Op("RestoreImg", &Menu::RestoreImg);
  return true;
}();
