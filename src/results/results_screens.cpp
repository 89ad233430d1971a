/*
 * Builds the results screens of the gameplay scene in code: level complete, level failed, and the
 * classic page with its pause menu. BuildResultsScreens calls one builder per screen; each puts a
 * root with the screen's component on the canvas, hangs hidden pages below it, and stores in the
 * component's fields the parts it later shows, fills or animates. Presses reach a screen by button
 * name through Routed or by operation name through Bound, so those strings are part of the wiring;
 * two buttons carry their own function instead. The roots stay active while their pages are
 * hidden.
 */
#include "front_end/button_anim_punch.h"
#include "front_end/ignore_ui_raycast_when_inactive.h"
#include "results/results_screens.h"

#include <string>

#include "platform/audio/audio_source.h"
#include "platform/audio/scene_music.h"
#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/render/particle_system.h"
#include "platform/ui/back_button.h"
#include "platform/ui/button.h"
#include "platform/ui/focus_navigator.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_factory.h"
#include "results/level_complete.h"
#include "results/new_lc_manager.h"
#include "results/new_lf_manager.h"
#include "results/results_page.h"
#include "run/pause_g_handler.h"
#include "services/plugin_manager.h"

// Laid out on the 1280x720 reference canvas, y up. Each element is pinned to the anchor named
// below, which is also its pivot: the bottom row sits on the bottom edge (its buttons rise in
// from below), the back buttons hang from the top edge (they drop in from above).
namespace {

using namespace UiAnchor;

// The colours carry meaning across the screens: orange marks reward offers, grey the ways out such
// as NO THANKS, CLOSE and BACK, blue the side actions, and green is the default for going on.
constexpr Color kPanel{0.12f, 0.16f, 0.28f, 0.95f};
constexpr Color kDim{0, 0, 0, 0.6f};
constexpr Color kGreen{0.2f, 0.7f, 0.3f, 1};
constexpr Color kOrange{0.95f, 0.55f, 0.1f, 1};
constexpr Color kBlue{0.2f, 0.45f, 0.9f, 1};
constexpr Color kGrey{0.45f, 0.45f, 0.5f, 1};

// An object switched off here can still be given components and children. A child left active
// below it stays unseen until the parent is shown.
GameObject* Node(const std::string& name, GameObject* parent, bool active = true) {
  GameObject* obj = GameObject::Create(name, parent);
  obj->SetActive(active);
  return obj;
}

GameObject* Panel(GameObject* parent, const std::string& name, Vector2 anchor, Vector2 position, Vector2 size,
                  Color color = kPanel) {
  return UiFactory::CreateImage(parent, name, anchor, position, size, color)->gameObject;
}

// A page over the whole screen, hidden until its screen opens it.
GameObject* Page(GameObject* parent, const std::string& name, Color backdrop = Color::clear()) {
  // The backdrop is clear unless the caller passes a colour, so the run stays visible around the
  // page's panel.
  GameObject* page = UiFactory::CreatePanel(parent, name, backdrop);
  page->SetActive(false);
  return page;
}

// A popup: the screen dimmed behind a panel in its middle.
GameObject* Popup(GameObject* parent, const std::string& name, GameObject*& panel) {
  GameObject* popup = Page(parent, name, kDim);
  popup->AddComponent<IgnoreUiRaycastWhenInactive>();
  // The panel goes back through the reference parameter, the full-screen popup through the return
  // value. Builders reuse one variable for several popups, so everything that belongs on one panel
  // must be added before the next Popup call redirects it.
  panel = Panel(popup, "Panel", kCenter, {0, 0}, {620, 360});
  return popup;
}

Text* Label(GameObject* parent, const std::string& name, const std::string& text, Vector2 anchor, Vector2 position,
            Vector2 size, int fontSize = 30) {
  return UiFactory::CreateText(parent, name, text, anchor, position, size, fontSize);
}

// The back key presses `button` while `page` is the topmost screen with a back button.
Button* BackOf(GameObject* page, Button* button) {
  // Returning the button lets this wrap the call that creates it. The key then takes the same path
  // as a press on the screen, so leaving a popup by key runs the same handler as its close button.
  page->AddComponent<BackButton>()->button = button;
  return button;
}

// A button of a screen that sorts its presses by the button's name.
Button* Routed(Component* screen, GameObject* parent, const std::string& name, const std::string& caption,
               Vector2 anchor, Vector2 position, Vector2 size = {220, 80}, Color color = kGreen) {
  // The name is both the object's name and the key the screen compares. Renaming a button here
  // without its branch in ButtonActions leaves a button that is drawn but does nothing; on the
  // failed page, for example, "Play" is what reloads the run.
  Button* button = UiFactory::CreateButton(parent, name, caption, anchor, position, size, color);
  button->AddButtonActions(screen);
  return button;
}

// A button bound to one operation of `target`.
Button* Bound(Component* target, const std::string& op, GameObject* parent, const std::string& name,
              const std::string& caption, Vector2 anchor, Vector2 position, Vector2 size = {220, 80},
              Color color = kGreen) {
  // The operation is given as a string, so the compiler does not check it: it has to match a name
  // the target offers. The object's name plays no part in the routing here.
  Button* button = UiFactory::CreateButton(parent, name, caption, anchor, position, size, color);
  button->AddListener(target, op);
  return button;
}

// A page's sounds: a one-shot as it opens (or as its hidden holder is shown), and a calm loop
// under the page for as long as it stays open, quieter than the run's music was.
GameObject* Jingle(GameObject* parent, const std::string& name, const std::string& clip, bool active) {
  // The active state decides when the sound is heard. With false the holder is already off when
  // the source is added, and it waits until a screen shows it; with true under a hidden page it
  // waits for the page.
  GameObject* holder = Node(name, parent, active);
  holder->AddComponent<AudioSource>()->clip = clip;
  return holder;
}

void PageMusic(GameObject* page) {
  // The loop is a child of the page, so hiding the page stops it without further code. Its volume
  // is 60 percent of the usual scene music.
  SceneMusic::Add(*Node("PageMusic", page), "synth/music_results")->volume = SceneMusic::kVolume * 0.6f;
}

void Confetti(const std::string& name, GameObject* parent, Color color) {
  auto* burst = Node(name, parent)->AddComponent<ParticleSystem>();
  // Without looping and with an emission rate of 0, the burst of 80 particles is the whole effect,
  // and it is over once their 2.5 seconds of life have passed.
  burst->loop = false;
  burst->burst = 80;
  burst->emissionRate = 0;
  burst->startSpeed = 6;
  burst->spreadAngle = 60;
  burst->gravity = 4;
  burst->lifetime = 2.5f;
  burst->startColor = color;
}

// Builds the level-clear popup, the final page and the popups around it. The background sounds and
// the controls canvas are not set here, as they belong to the run and not to this screen.
NewLcManager* BuildLevelComplete(GameObject* canvas) {
  GameObject* root = Node("NewLcManager", canvas);
  auto* lc = root->AddComponent<NewLcManager>();

  // Popup fills this in, and it is pointed at a new panel for each popup further down.
  GameObject* panel = nullptr;
  lc->levelClearObj = Popup(root, "LevelClear", panel);
  PageMusic(lc->levelClearObj.get());
  Label(panel, "Title", "LEVEL CLEAR!", kTop, {0, -20}, {560, 70}, 48);
  Label(panel, "LevelClearCashCaption", "STUNT CASH", kCenter, {-130, 40}, {280, 60}, 34);
  // Captions are fixed text and are not kept; only the number beside them is stored, for the
  // screen to write into.
  lc->levelClearCashText = Label(panel, "LevelClearCashText", "0", kCenter, {140, 40}, {220, 60}, 44);
  // The reward offer pulses to catch the eye.
  Routed(lc, panel, "levelClearDoubleCash", "GET 1500", kCenter, {0, -50}, {320, 80}, kOrange)->gameObject->AddComponent<ButtonAnimPunch>();
  BackOf(lc->levelClearObj.get(), Routed(lc, panel, "levelClearNoThanks", "NO THANKS", kBottom, {0, 20}, {240, 56}, kGrey));

  // Both bursts hang on one hidden holder, so the screen starts them together by showing a single
  // object.
  GameObject* effects = Node("Effects", root, false);
  lc->effetcsObj = effects;
  Confetti("Confetti", effects, Color::yellow());
  Confetti("Fireworks", effects, {1, 0.3f, 0.6f, 1});

  GameObject* page = Page(root, "LC");
  lc->lcObj = page;
  // The panel is 760 wide and centred, so it reaches from -380 to 380. The reward buttons beside
  // it are 220 wide around -500 and 500, which leaves a gap of 10 on either side and 30 to the
  // edges of the reference canvas.
  GameObject* bg = Panel(page, "LcBg", kCenter, {0, 40}, {760, 440});
  lc->lcBg = bg;
  Label(bg, "Title", "LEVEL COMPLETE", kTop, {0, -20}, {700, 70}, 48);
  Label(bg, "SkillCaption", "SKILL BONUS", kCenter, {-150, 70}, {280, 50});
  lc->skillText = Label(bg, "SkillText", "0", kCenter, {150, 70}, {200, 50});
  Label(bg, "DamageCaption", "DAMAGE BONUS", kCenter, {-150, 10}, {280, 50});
  lc->damageText = Label(bg, "DamageText", "0", kCenter, {150, 10}, {200, 50});
  // Caption and number share this holder so that the row appears as one. It has its own slot
  // between damage at 10 and total at -100, so nothing has to move when it is hidden.
  GameObject* video = Node("VideoBonus", bg, false);
  lc->videoBonusRow = video;
  Label(video, "VideoBonusCaption", "VIDEO BONUS", kCenter, {-150, -40}, {280, 50});
  lc->videoBonusText = Label(video, "VideoBonusText", "0", kCenter, {150, -40}, {200, 50});
  Label(bg, "TotalCaption", "TOTAL", kCenter, {-150, -100}, {280, 60}, 36);
  lc->totalText = Label(bg, "TotalText", "0", kCenter, {150, -100}, {200, 60}, 40);
  lc->runSummary = Label(bg, "RunSummary", "", kBottom, {0, 20}, {740, 44}, 24);
  Label(page, "CashCaption", "CASH", kTopRight, {-260, -30}, {140, 60}, 30);
  // Positions at the right edge are measured from the element's own right side: this text covers
  // 30 to 250 units from the edge, and the caption, at 260, ends 10 units before it.
  lc->totalCash = Label(page, "TotalCash", "0", kTopRight, {-30, -30}, {220, 60}, 34);
  lc->doubleCash = Routed(lc, page, "DoubleCash", "DOUBLE CASH", kCenter, {-500, 40}, {220, 100}, kOrange)->gameObject;
  lc->freeCash = Routed(lc, page, "FreeCash", "FREE CASH", kCenter, {500, 40}, {220, 100}, kOrange)->gameObject;
  // The bottom row is spaced by its widths: share covers -360 to -140, play -120 to 120 and ramps
  // 140 to 360, which leaves gaps of 20. Widening one button means moving its neighbours.
  lc->shareBtn = Routed(lc, page, "Share", "SHARE", kBottom, {-250, 40}, {220, 80}, kBlue)->gameObject;
  lc->PlayBtn = Routed(lc, page, "Play", "NEXT RAMP", kBottom, {0, 40}, {240, 90})->gameObject;
  // The field holds the game object, while the default button needs the Button component on it.
  page->AddComponent<DefaultButton>()->buttons = {Ref<Button>(lc->PlayBtn->GetComponent<Button>())};
  Routed(lc, page, "ChangeRamp", "RAMPS", kBottom, {250, 40}, {220, 80}, kBlue);
  lc->backBtn = BackOf(page, Routed(lc, page, "Back", "BACK", kTopLeft, {30, -30}, {150, 70}, kGrey))->gameObject;
  Routed(lc, page, "Rate", "RATE", kBottomRight, {-30, 40}, {140, 70}, kBlue);
  Bound(lc, "fbshareBUTTON", page, "FbShare", "f", kBottomLeft, {30, 40}, {80, 70}, kBlue);

  // This popup, like the ones below, is a child of the root and not of the final page, so it can
  // be shown whether or not that page is open.
  GameObject* rate = Popup(root, "RateUs", panel);
  lc->rateUsObj = rate;
  Label(panel, "Message", "Enjoying Jexaro? Rate us!", kTop, {0, -40}, {560, 120});
  Routed(lc, panel, "RateGame", "RATE NOW", kBottom, {-140, 40}, {240, 80});
  BackOf(rate, Routed(lc, panel, "RateNoThanks", "NO THANKS", kBottom, {140, 40}, {240, 80}, kGrey));

  // The lucky reward is the player's to open: the gift on the final page shows the popup, whose
  // close button leads on like "Play".
  GameObject* lucky = Popup(root, "LuckyReward", panel);
  lc->doubleRewardObj = lucky;
  Label(panel, "Message", "Lucky reward! Watch a video for bonus cash", kTop, {0, -40}, {560, 120});
  // The spelling of this name and of the close button's is the routing key, so it can only be
  // changed together with the screen's ButtonActions.
  Routed(lc, panel, "LuckyDoubleRewaed", "WATCH", kBottom, {-140, 40}, {240, 80}, kOrange);
  BackOf(lucky, Routed(lc, panel, "LuckyDoubleRewaedClose", "NO THANKS", kBottom, {140, 40}, {240, 80}, kGrey));
  // The gift sits on the final page and not on the popup it opens. Opening goes through
  // ResultsPage::Open, which lifts the popup above the page; just activating it could leave it
  // underneath.
  UiFactory::CreateButton(page, "LuckyGift", "GIFT", kTopRight, {-30, -110}, {140, 70}, kOrange)
      ->AddListener("show lucky reward", [popup = Ref<GameObject>(lucky)] { ResultsPage::Open(popup); });

  GameObject* share = Popup(root, "SharePopUp", panel);
  lc->SharePopUp = share;
  Label(panel, "Message", "Share Jexaro with your friends", kTop, {0, -40}, {560, 120});
  Bound(lc, "FShare", panel, "FShare", "SHARE", kBottom, {-140, 40}, {240, 80}, kBlue);
  BackOf(share, Bound(lc, "CloseSharePopUp", panel, "CloseSharePopUp", "CLOSE", kBottom, {140, 40}, {240, 80}, kGrey));

  GameObject* gift = Popup(root, "UnlockCharPopUp", panel);
  lc->UnlockCharPopUp = gift;
  Label(panel, "Message", "A new character is yours!", kTop, {0, -40}, {560, 120});
  BackOf(gift, Bound(lc, "UnlockCharPopUpClose", panel, "UnlockCharPopUpClose", "OK", kBottom, {0, 40}, {240, 80}));

  // The jingle hangs on the root and starts hidden, so the screen decides when it sounds,
  // independently of which page is open.
  lc->completeSound = Jingle(root, "CompleteSound", "synth/jingle_win", false);
  PageMusic(page);
  return lc;
}

// Builds the failed page. The run's sounds, both control objects and the last camera are not set
// here; ShowLF passes them through Show, which accepts empty references.
NewLfManager* BuildLevelFailed(GameObject* canvas) {
  GameObject* root = Node("NewLfManager", canvas);
  auto* lf = root->AddComponent<NewLfManager>();

  GameObject* page = Page(root, "LF");
  lf->lfObj = page;
  GameObject* bg = Panel(page, "LfBg", kCenter, {0, 40}, {760, 440});
  lf->lfBg = bg;
  Label(bg, "Title", "LEVEL FAILED", kTop, {0, -20}, {700, 70}, 48);
  Label(bg, "ConsolationCaption", "FOR TRYING", kCenter, {0, 70}, {400, 44});
  Label(bg, "Consolation", "+500", kCenter, {0, 0}, {400, 80}, 56);
  Label(page, "CashCaption", "CASH", kTopRight, {-260, -30}, {140, 60}, 30);
  lf->totalCash = Label(page, "TotalCash", "0", kTopRight, {-30, -30}, {220, 60}, 34);
  // This button and the two for vehicles and ramps are not kept in fields, so LcAnims leaves them
  // out and they stand in place as soon as the page opens.
  Routed(lf, page, "DoubleCash", "DOUBLE CASH", kCenter, {-500, 40}, {220, 100}, kOrange);
  lf->freeCash = Routed(lf, page, "FreeCash", "FREE CASH", kCenter, {500, 40}, {220, 100}, kOrange)->gameObject;
  // Four buttons share this row, with centres 250 apart from -375 to 375. The outermost edges are
  // at -485 and 485, well inside the canvas's 640 on either side.
  lf->shareBtn = Routed(lf, page, "Share", "SHARE", kBottom, {-375, 40}, {220, 80}, kBlue)->gameObject;
  lf->PlayBtn = Routed(lf, page, "Play", "RETRY", kBottom, {-125, 40}, {240, 90})->gameObject;
  page->AddComponent<DefaultButton>()->buttons = {Ref<Button>(lf->PlayBtn->GetComponent<Button>())};
  Routed(lf, page, "ChangeVehicle", "VEHICLES", kBottom, {125, 40}, {220, 80}, kBlue);
  Routed(lf, page, "ChangeRamp", "RAMPS", kBottom, {375, 40}, {220, 80}, kBlue);
  lf->backBtn = BackOf(page, Routed(lf, page, "Back", "BACK", kTopLeft, {30, -30}, {150, 70}, kGrey))->gameObject;

  // ShowLF switches this holder on itself, just before it opens the page.
  lf->completeSound = Jingle(root, "FailSound", "synth/jingle_lose", false);
  PageMusic(page);
  return lf;
}

// Builds the classic page, its share and rate prompts, the pause button with its menu, and the
// loading cover. All of them hang on one root, because pausing and loading must work while the
// results page is hidden.
LevelComplete* BuildClassicPage(GameObject* canvas) {
  GameObject* root = Node("LevelComplete", canvas);
  auto* classic = root->AddComponent<LevelComplete>();

  GameObject* page = Page(root, "LCPage", kDim);
  classic->LCPage = page;
  // Unlike on the other two screens, this jingle is active and sits on the page, so opening the
  // page is enough to play it.
  Jingle(page, "CompleteSound", "synth/jingle_win", true);
  PageMusic(page);
  classic->AwesomeImage = Panel(page, "AwesomeImage", kTop, {0, -30}, {520, 130}, kOrange);
  Label(classic->AwesomeImage.get(), "Caption", "AWESOME!", kCenter, {0, 0}, {500, 110}, 60);
  Label(page, "BonusCaption", "STUNT CASH", kCenter, {-140, 120}, {260, 50});
  classic->bonuscash = Label(page, "BonusCash", "0", kCenter, {140, 120}, {200, 50});
  Label(page, "DamageCaption", "DAMAGE", kCenter, {-140, 65}, {260, 50});
  classic->damage = Label(page, "Damage", "00%", kCenter, {140, 65}, {200, 50});
  Label(page, "BalanceCaption", "CASH", kCenter, {-140, 10}, {260, 50});
  classic->availablecash = Label(page, "AvailableCash", "0", kCenter, {140, 10}, {200, 50});
  // The page pays the stunt cash alone: no damage cash or second total to show beside it.
  classic->runSummary = Label(page, "RunSummary", "", kCenter, {0, -60}, {1000, 50});
  classic->screenshot = UiFactory::CreateImage(page, "Screenshot", kCenter, {-460, 40}, {280, 180}, Color::white());
  classic->screenshot->preserveAspect = true;  // a picture slot: hidden until the crash picture is there
  Button* doubleReward = Bound(classic, "Reward2X", page, "DoubleRewardBtn", "2X REWARD", kCenter, {460, 100},
                               {220, 90}, kOrange);
  // The same button is kept twice, as an object that can be shown or hidden and as the Button
  // itself.
  classic->doubleRewardbtn = doubleReward->gameObject;
  classic->doublereward = doubleReward;
  // Free coins are the services layer's coins video, paid by its reward dispatch.
  Button* freeCoins = UiFactory::CreateButton(page, "FreeCoinsBtn", "FREE COINS", kRight, {-60, -60}, {220, 90}, kOrange);
  freeCoins->AddListener("coins video", [] {
    if (PluginManager::Instance) PluginManager::Instance->ShowRewardedVideoAd(RewardType_Velmora::Coins);
  });
  classic->lcFreeCoinsbtn = freeCoins->gameObject;
  // The holder is created as a full panel and then shrunk to 720 by 90 at the bottom. Next, retry
  // and home hang on it, so hiding this one object removes all three; at 220 wide and 240 apart
  // they cover -350 to 350 of its -360 to 360.
  GameObject* next = UiFactory::CreatePanel(page, "NxtBtns");
  next->GetComponent<RectTransform>()->Place(kBottom, {0, 40}, {720, 90});
  classic->nxtbtns = next;
  page->AddComponent<DefaultButton>()->buttons = {Ref<Button>(Bound(classic, "OnNextClick", next, "Next", "NEXT", kCenter, {-240, 0}, {220, 90}))};
  Bound(classic, "OnRetryClick", next, "Retry", "RETRY", kCenter, {0, 0}, {220, 90}, kBlue);
  Bound(classic, "OnHomeClick", next, "Home", "HOME", kCenter, {240, 0}, {220, 90}, kGrey);
  Bound(classic, "ShowMoreGames", page, "MoreGames", "MORE GAMES", kBottomRight, {-30, 40}, {200, 70}, kBlue);
  BackOf(page, Bound(classic, "back", page, "RampSelect", "RAMPS", kBottomLeft, {30, 40}, {160, 70}, kBlue));

  GameObject* panel = nullptr;
  GameObject* share = Popup(root, "SharePrompt", panel);
  classic->sharepopup = share;
  Label(panel, "Message", "Share your stunt!", kTop, {0, -40}, {560, 120});
  Bound(classic, "OnShareClickOnPopup", panel, "ShareOnPopup", "SHARE", kBottom, {-140, 40}, {240, 80}, kBlue);
  // Both prompts close through the same operation, so that operation has to cope with either of
  // them being open.
  BackOf(share, Bound(classic, "RateNShareCLose", panel, "ShareClose", "CLOSE", kBottom, {140, 40}, {240, 80}, kGrey));
  GameObject* rate = Popup(root, "RatePrompt", panel);
  classic->ratepopup = rate;
  Label(panel, "Message", "Enjoying Jexaro? Rate us!", kTop, {0, -40}, {560, 120});
  Bound(classic, "OnRateClickOnPopup", panel, "RateOnPopup", "RATE", kBottom, {-140, 40}, {240, 80});
  BackOf(rate, Bound(classic, "RateNShareCLose", panel, "RateClose", "CLOSE", kBottom, {140, 40}, {240, 80}, kGrey));

  // The run shows the pause button while the player drives.
  classic->pausebtn = Bound(classic, "OnPauseClick", root, "PauseBtn", "II", kTopRight, {-30, -30}, {80, 80}, kGrey)->gameObject;
  // The button hangs on the root, outside the results page, so it can be shown during the drive.
  // It starts hidden until the run asks for it.
  classic->pausebtn->SetActive(false);
  classic->pausebtn->AddComponent<PlayControls>();
  GameObject* pause = Popup(root, "PausePage", panel);
  classic->pausePage = pause;
  Label(panel, "Title", "PAUSED", kTop, {0, -20}, {560, 70}, 48);
  Button* resume = BackOf(pause, Bound(classic, "pauseClose", panel, "PauseResume", "RESUME", kCenter, {-140, 10}, {240, 80}));
  // The page is the run's pause menu for both variants: driving, and on foot with its own resume.
  auto* menu = root->AddComponent<PauseGHandler>();
  menu->pauseObj = pause;
  menu->Controlresume = resume->gameObject;
  // Both resume buttons occupy the same spot and start hidden. The handler gets a reference to
  // each, so it can show the one that fits; showing both would stack them.
  resume->gameObject->SetActive(false);
  // This resume is routed to the pause handler by its name, whereas the driving one calls
  // pauseClose on the classic page.
  Button* charResume = Routed(menu, panel, "Charresume", "RESUME", kCenter, {-140, 10}, {240, 80});
  menu->CharControlResume = charResume->gameObject;
  charResume->gameObject->SetActive(false);
  // Both are listed because which one is visible depends on how the player was moving when the run
  // was paused.
  pause->AddComponent<DefaultButton>()->buttons = {Ref<Button>(resume), Ref<Button>(charResume)};
  Bound(classic, "pauseRetry", panel, "PauseRetry", "RETRY", kCenter, {140, 10}, {240, 80}, kBlue);
  Bound(classic, "OnHomeClick", panel, "PauseHome", "HOME", kBottom, {-140, 30}, {240, 80}, kGrey);
  Bound(classic, "pausemoregames", panel, "PauseMoreGames", "MORE GAMES", kBottom, {140, 30}, {240, 80}, kBlue);

  // Covers the scene while it settles; the page lifts it a second after it starts.
  GameObject* loading = UiFactory::CreatePanel(root, "LoadingCover", Color::black());
  classic->loading = loading;
  Label(loading, "Caption", "LOADING...", kCenter, {0, 0}, {400, 80}, 40);
  return classic;
}

}  // namespace

// Each builder adds its own root to the same canvas and needs nothing from the other two. As
// built, the loading cover is the one thing in view; the returned components give the caller
// access to the fields left open above.
ResultsScreens BuildResultsScreens(GameObject* canvas) {
  ResultsScreens screens;
  screens.levelComplete = BuildLevelComplete(canvas);
  screens.levelFailed = BuildLevelFailed(canvas);
  screens.classicPage = BuildClassicPage(canvas);
  return screens;
}
