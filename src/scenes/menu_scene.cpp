/*
 * Builds the main menu in code: a small 3D town as backdrop, and over it a canvas with the main
 * page, the settings, help and free drive panels, the daily bonus, a gift popup and a loading
 * page. One Menu component is the hub: it is given the objects it has to switch, and buttons reach
 * its methods through method names passed as strings, so renaming a method means changing the
 * string too. Settings, language, ghost and daily bonus have handlers of their own, which receive
 * their widgets in the same way. Menu must exist, with its daily amounts loaded, before the panels
 * are built, because the builders bind to it and read from it.
 */
#include "scenes/menu_scene.h"

#include <string>

#include "front_end/daily_bonus_manager.h"
#include "front_end/front_end_data.h"
#include "front_end/language/select_language_handler.h"
#include "front_end/menu.h"
#include "front_end/tween_manager.h"
#include "front_end/on_click_load_something.h"
#include "front_end/back_key.h"
#include "front_end/screen_kit.h"
#include "front_end/settings_handler.h"
#include "replay/ghost_switch.h"
#include "platform/core/input.h"
#include "platform/audio/scene_music.h"
#include "platform/core/game_object.h"
#include "platform/mesh/world_ground.h"
#include "platform/render/mesh_renderer.h"
#include "platform/storage/prefs.h"
#include "platform/ui/button.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_factory.h"
#include "scenes/scenery.h"
#include "services/social/login_handler.h"

using namespace ScreenKit;

namespace {

// A button that loads a scene or opens a web page by itself.
void LoadButton(GameObject* parent, const std::string& name, const std::string& caption, int type,
                const std::string& target, Vector2 position, Vector2 size) {
  Button* b = UiFactory::CreateButton(parent, name, caption, kCenter, position, size, Skin().blue);
  auto* load = b->gameObject->AddComponent<OnClickLoadSomething>();
  // The kind of target and the target itself live in the component, so the button needs no handler
  // in Menu. The type decides how the string is read: a scene name for Scene, an address for Web.
  load->ResourceTypeToLoad = type;
  load->ResourceToLoad = target;
  b->AddListener(load, "OnClick");
}

// The town the menu camera drifts over: it starts low over the rooftops and ends looking down
// on the streets, with a stunt ramp and a tower among the houses and farmland all round.
GameObject* BuildBackdrop() {
  // Ground, ramp, tower and the laid meshes all hang under this one object; the sun and the camera
  // are made apart from it.
  GameObject* world = GameObject::Create("MenuWorld");
  Scenery::Sun();
  const Vector3 square = {760, 800, 420};
  // The box is 2 high and centred at 798, so its top lies at 799, one unit under the 800 that the
  // props use as ground height. The ramp (centre 815, height 30) and the tower (centre 840, height
  // 80) both have their foot at 800.
  GameObject* ground = Scenery::Shape("Ground", MeshShape::Box, square - Vector3{0, 2, 0}, {6000, 2, 6000}, Color::white(), world);
  auto* grass = ground->GetComponent<MeshRenderer>();
  grass->material.texture = "gen/grass";
  grass->material.textureScale = {300, 300};
  grass->castShadows = false;
  GameObject* ramp = Scenery::Shape("StuntRamp", MeshShape::Wedge, {800, 815, 460}, {20, 30, 70}, {0.82f, 0.58f, 0.3f}, world);
  // The quarter turn swaps the wedge's footprint: its length of 70 now runs along x, from 765 to
  // 835, and its width of 20 along z, from 450 to 470. The first keep-out box below is drawn round
  // this turned footprint.
  ramp->transform.SetEulerAngles({0, 90, 0});
  Scenery::Shape("Tower", MeshShape::Cylinder, {700, 840, 470}, {14, 80, 14}, {0.95f, 0.85f, 0.4f}, world);

  // The houses keep off the ground under the ramp and the tower.
  PropArea area;
  area.groundY = square.y;
  // Each pair is the low and high corner of a box. The ramp's leaves 5 units spare in x and 10 in
  // z; the tower, 14 across at (700, 470), gets 3 on each side. Move these boxes whenever the ramp
  // or the tower moves, or houses and trees may stand inside them.
  area.keepOut = {{{760, 0, 440}, {840, 0, 480}}, {{690, 0, 460}, {710, 0, 480}}};
  // Town, fields and roads all take this one extent round the same square, so that they agree on
  // where the town ends. Change it here rather than in a single call.
  constexpr float kTown = 270;
  // Wraps a generated mesh in an object under the world. A null mesh creates no object and answers
  // null, so a caller that uses the result has to test it. The cast on that null is needed because
  // both returns of the lambda must have the same type.
  auto lay = [world](const std::string& name, std::shared_ptr<const ShapeMesh> mesh) {
    if (!mesh) return static_cast<MeshRenderer*>(nullptr);
    GameObject* g = GameObject::Create(name, world);
    auto* r = g->AddComponent<MeshRenderer>();
    r->shape = MeshShape::Mesh;
    r->mesh = std::move(mesh);
    r->castShadows = false;
    return r;
  };
  lay("Town", WorldGround::Town(area, square, kTown, 11));
  if (MeshRenderer* fields = lay("Fields", WorldGround::Fields(square, WorldGround::kFarmland, 11, square, kTown)))
    fields->material.texture = "gen/grass";
  lay("Roads", WorldGround::Roads(square, WorldGround::kFarmland, square, kTown));
  lay("Woods", WorldGround::Woods(area, square, WorldGround::kFarmland, {0.16f, 0.4f, 0.15f}, 11));
  // This camera is the function's result and ends up in Menu's cam field. It begins 60 units above
  // the square's ground and 120 short of its centre in z.
  return Scenery::CameraAt("MenuCamera", {720, 860, 300}, {12, 10, 0});
}

// The page goes to Menu, which opens and closes it, while SettingsHandler on the same page
// receives every widget it has to read or switch. The helper below fills those fields in pairs, so
// each choice needs both a plain and a chosen field in the handler.
void BuildSettingsPage(GameObject* canvas, Menu* menu) {
  GameObject* page = Page(canvas, "SettingsPage", Skin().dim);
  menu->setpage = page;
  GameObject* panel = Panel(page, "Panel", kCenter, {0, 0}, {820, 680});
  auto* settings = page->AddComponent<SettingsHandler>();
  Label(panel, "Title", "SETTINGS", kTop, {0, -20}, {600, 70}, Skin().titleSize);
  // Each tab and quality level has a plain button and a highlighted one that shows it chosen.
  auto pair = [&](const std::string& name, const std::string& caption, const std::string& op, Vector2 at, Vector2 size,
                  Ref<GameObject>& plain, Ref<GameObject>& chosen, GameObject* parent) {
    // The tabs route by name, so both versions of a tab carry the tab's name.
    std::string chosenName = op.empty() ? name : name + "Selected";
    // An empty op marks a tab, which is routed without a method name; otherwise op names the
    // SettingsHandler method that both versions of the button call. For example "low" with
    // "LowQuality" gives the objects low and lowSelected.
    Button* a = op.empty() ? Routed(settings, parent, name, caption, kTop, at, size, Skin().grey)
                           : Bound(settings, op, parent, name, caption, kTop, at, size, Skin().grey);
    Button* b = op.empty() ? Routed(settings, parent, chosenName, caption, kTop, at, size, Skin().primary)
                           : Bound(settings, op, parent, chosenName, caption, kTop, at, size, Skin().primary);
    // Both parameters are references to the handler's own fields, so these assignments store the
    // buttons directly in SettingsHandler. The plain and the chosen button share one position, so
    // only one of them should be visible at a time.
    plain = a->gameObject;
    chosen = b->gameObject;
  };
  pair("options", "OPTIONS", "", {-130, -110}, {240, 64}, settings->options, settings->optionsSelected, panel);
  pair("about", "ABOUT", "", {130, -110}, {240, 64}, settings->about, settings->aboutSelected, panel);

  GameObject* options = Page(panel, "OptionsObj");
  settings->optionsObj = options;
  Label(options, "QualityCaption", "GRAPHICS", kCenter, {-290, 120}, {200, 50}, Skin().bodySize, Skin().muted);
  pair("low", "LOW", "LowQuality", {-100, -190}, {180, 64}, settings->low, settings->lowSelected, options);
  pair("medium", "MEDIUM", "MediumQuality", {90, -190}, {180, 64}, settings->medium, settings->mediumSelected, options);
  pair("high", "HIGH", "HighQuality", {280, -190}, {180, 64}, settings->high, settings->highselected, options);
  Label(options, "SoundCaption", "SOUND", kCenter, {-290, 50}, {200, 50}, Skin().bodySize, Skin().muted);
  settings->soundSlider = UiFactory::CreateSlider(options, "SoundSlider", kCenter, {90, 50}, {520, 40}, 1);
  Label(options, "LanguageCaption", "LANGUAGE", kCenter, {-290, -25}, {200, 50}, Skin().bodySize, Skin().muted);
  Dropdown* language = UiFactory::CreateDropdown(options, "LanguageDropdown", SelectLanguageHandler::LanguageOptions(),
                                                 kCenter, {-10, -25}, {320, 50});
  Label(options, "DisplayCaption", "DISPLAY", kCenter, {-290, -95}, {200, 50}, Skin().bodySize, Skin().muted);
  // The pairs hang from the top edge while the captions are placed from the centre, hence the
  // different numbers for one row. Here the top is at -407 and the height is 56, so the middle is
  // at -435; in a panel 680 high that is -95 from the centre, level with the caption. A row that
  // moves needs both values changed.
  pair("windowMode", "WINDOW", "WindowMode", {-65, -407}, {250, 56}, settings->windowed, settings->windowedSelected, options);
  pair("fullScreenMode", "FULL SCREEN", "FullScreenMode", {195, -407}, {250, 56}, settings->fullScreen,
       settings->fullScreenSelected, options);
  Label(options, "SlowMotionCaption", "SLOW MOTION", kCenter, {-290, -155}, {200, 50}, Skin().bodySize, Skin().muted);
  pair("slowMotionOn", "ON", "SlowMotionOn", {-105, -467}, {170, 56}, settings->slowMotionOn, settings->slowMotionOnSelected, options);
  pair("slowMotionOff", "OFF", "SlowMotionOff", {75, -467}, {170, 56}, settings->slowMotionOff, settings->slowMotionOffSelected,
       options);
  // Whether the ghost of a ramp's best run drives beside the player (the pause menu switches it too).
  Label(options, "GhostCaption", "GHOST", kCenter, {-290, -215}, {200, 50}, Skin().bodySize, Skin().muted);
  Button* ghost = UiFactory::CreateButton(options, "GhostSwitch", "GHOST ON", kCenter, {-10, -215}, {350, 56}, Skin().grey);
  auto* ghostSwitch = ghost->gameObject->AddComponent<GhostSwitch>();
  ghostSwitch->caption = ghost->gameObject->GetComponentInChildren<Text>(true);
  ghost->AddListener(ghostSwitch, "Toggle");
  // The dropdown's entries come from the same class that handles the choice, so the list and its
  // meaning are kept together there and not in this page.
  auto* chooser = language->gameObject->AddComponent<SelectLanguageHandler>();
  chooser->dropdown = language;
  language->AddListener(chooser, "SelectLanguage");

  GameObject* about = Page(panel, "AboutObj", Color::clear(), false);
  settings->aboutObj = about;
  Label(about, "Text",
        "Jexaro: pick a driver, a ramp and a vehicle, launch off the kicker and land in the goal.\n"
        "Made with Bullet, SDL2, OpenGL and Dear ImGui.",
        kCenter, {0, 20}, {720, 160}, 26);
  LoadButton(about, "WebsiteBtn", "WEBSITE", OnClickLoadSomething::Web, "https://jexaro.example/", {0, -110}, {240, 64});

  Button* home = Bound(menu, "OnHomeClick", panel, "SettingsBack", "BACK", kBottom, {0, 24}, kSmallButton, Skin().grey);
  // BackKey gets the very button that a click would press, so both ways of leaving end in Menu's
  // OnHomeClick. It sits on the object that Menu holds, here and in the help and free drive
  // panels.
  page->AddComponent<BackKey>()->buttons = {Ref<Button>(home)};
}

void BuildHelpPage(GameObject* canvas, Menu* menu) {
  GameObject* help = Page(canvas, "Help");
  GameObject* dim = Page(help, "HelpBlackBg", Skin().dim, false);
  // Menu receives the dim layer and the panel separately but not their parent, so the parent has
  // to stay active for either of them to show.
  menu->helpblackbg = dim;
  GameObject* page = Panel(help, "HelpPage", kCenter, {0, 0}, {960, 660});
  page->SetActive(false);
  menu->helppage = page;
  Label(page, "Title", "HOW TO PLAY", kTop, {0, -20}, {700, 70}, Skin().titleSize);
  Label(page, "Text", "Drive down the ramp, fly off the kicker and land in the goal.", kTop, {0, -95}, {880, 44}, 26);
  // The controls, from the table the input code reads: keyboard and pad side by side.
  Label(page, "KeyboardHeading", "KEYBOARD", kTop, {30, -150}, {300, 40}, 24, Skin().muted);
  Label(page, "PadHeading", "GAMEPAD", kTop, {310, -150}, {300, 40}, 24, Skin().muted);
  float y = -190;
  // The number of rows follows the input table. Row n, counted from 0, has its top at -190 - 40n,
  // so the tenth is at -550 and ends at -588 in a panel 660 high. Further actions bring the list
  // down towards the closing button and then need a taller panel or tighter rows.
  for (const InputAction& action : Input::Actions()) {
    Label(page, "Control" + action.name, action.what, kTop, {-300, y}, {300, 38}, 24);
    Label(page, "Keys" + action.name, Input::DisplayNames(action.keys), kTop, {30, y}, {300, 38}, 24);
    Label(page, "Pad" + action.name, Input::DisplayNames(action.pad), kTop, {310, y}, {300, 38}, 24);
    y -= 40;
  }
  Button* close = Bound(menu, "OnHomeClick", page, "HelpClose", "GOT IT", kBottom, {0, 24}, kSmallButton, Skin().green);
  page->AddComponent<BackKey>()->buttons = {Ref<Button>(close)};
}

void BuildThemePanel(GameObject* canvas, Menu* menu) {
  // Popup hands back two objects: it returns the whole popup, which is what gets shown or hidden,
  // and sets this pointer to the box inside it, where the contents belong.
  GameObject* panel = nullptr;
  GameObject* themes = Popup(canvas, "ThemeSelection", {760, 440}, panel);
  menu->ThemeSelection = themes;
  Label(panel, "Title", "FREE DRIVE", kTop, {0, -20}, {600, 70}, 48);
  // The destinations pop in one after another the first time the panel opens.
  auto* entries = panel->AddComponent<TweenManager>();
  for (Button* b : {Bound(menu, "CityThemeButton", panel, "CityTheme", "CITY", kCenter, {-170, 40}, {280, 100}, Skin().blue),
                    Bound(menu, "AvatarThemeButton", panel, "AvatarTheme", "PLAYGROUND", kCenter, {170, 40}, {280, 100}, Skin().blue)}) {
    // The buttons start at a twentieth of their size, and nothing here enlarges them again; that
    // is left to the TweenManager. A button that is shrunk but missing from its list would stay
    // tiny. The list order is the order of appearance.
    b->gameObject->transform.localScale = {0.05f, 0.05f, 1};
    entries->TotalTweenObjects.emplace_back(b->gameObject);
  }
  // Not in the tween list, so it keeps its full size from the start. It loads its scene by itself,
  // without passing through Menu.
  LoadButton(panel, "ClassicBtn", "CLASSIC GARAGE", OnClickLoadSomething::Scene, "MainMenu", {0, -70}, {320, 70});
  Button* close = Bound(menu, "OnHomeClick", panel, "ThemeClose", "BACK", kBottom, {0, 24}, kSmallButton, Skin().grey);
  themes->AddComponent<BackKey>()->buttons = {Ref<Button>(close)};
}

void BuildDailyBonus(GameObject* canvas, Menu* menu) {
  GameObject* root = Page(canvas, "DailyBonus");
  // The manager sits on the root and not on the popup, so hiding the popup does not switch off the
  // component that has to open it.
  auto* bonus = root->AddComponent<DailyBonusManager>();
  GameObject* panel = nullptr;
  GameObject* popup = Popup(root, "DailyBonusPopup", {1100, 440}, panel);
  bonus->dailyBonusPopup = popup;
  Label(panel, "Title", "DAILY BONUS", kTop, {0, -20}, {800, 70}, Skin().titleSize);
  Label(panel, "Hint", "Tap today's bonus to claim it, and come back tomorrow", kTop, {0, -90}, {800, 40}, 26, Skin().muted);
  // The day cards pop in one after another when the popup opens.
  auto* cards = panel->AddComponent<TweenManager>();
  // This easing shoots a little past the final size before it settles, which gives the cards their
  // bounce.
  cards->mType = EaseType::EaseOutBack;
  // The cards are centred on the panel, 150 apart: day 1 at -450, day 4 at 0, day 7 at 450. With a
  // width of 136 that leaves gaps of 14, and the outer edges at 518 stay inside the panel's half
  // width of 550.
  for (int d = 1; d <= 7; ++d) {
    Button* day = Bound(menu, "ClaimButtonClick", panel, "Day" + std::to_string(d), "", kCenter,
                        {-450.0f + (d - 1) * 150.0f, -40}, {136, 150}, d == 7 ? Skin().primary : Skin().green);
    // Each card starts locked. The manager receives them in day order, so day d is claimButtons[d
    // - 1], the same index that picks its amount from dailyCoins.
    day->interactable = false;
    Label(day->gameObject, "DayCaption", "DAY " + std::to_string(d), kTop, {0, -12}, {130, 40}, 28);
    Label(day->gameObject, "Amount", std::to_string(menu->dailyCoins[d - 1]), kBottom, {0, 22}, {130, 50}, 36, Skin().highlight);
    bonus->claimButtons.emplace_back(day->gameObject);
    day->gameObject->transform.localScale = {0.05f, 0.05f, 1};
    cards->TotalTweenObjects.emplace_back(day->gameObject);
  }

  // The very first visit greets the player; its OK pays 1000 and opens day 1.
  GameObject* welcome = Popup(root, "WelcomePopup", {760, 380}, panel);
  // The second Popup call has pointed panel at the welcome box, so from here on the contents no
  // longer land among the day cards.
  Label(panel, "Title", "WELCOME!", kTop, {0, -20}, {600, 70}, Skin().titleSize);
  Label(panel, "Text", "Here are 1000 cash to start your stunt career.", kCenter, {0, 20}, {660, 100});
  Button* ok = UiFactory::CreateButton(panel, "WelcomeOk", "OK", kBottom, {0, 30}, kButton, Skin().green);
  // The OK button has two listeners: this one only hides the popup, and the next passes the press
  // on to DailyBonusManager. The popup is captured as a Ref and tested before use.
  ok->AddListener("hide the welcome popup", [popup = Ref<GameObject>(welcome)] {
    if (popup) popup->SetActive(false);
  });
  ok->AddListener(bonus, "WelcomeOk");
  // The greeting shows unless the stored flag is exactly 1. The flag is only read here; this
  // builder does not set it.
  welcome->SetActive(Prefs::GetInt("isWelcomeShown") != 1);
}

}  // namespace

void BuildMenuScene(Scene&) {
  GameObject* cam = BuildBackdrop();
  GameObject* canvas = UiFactory::CreateCanvas("Canvas");
  auto* menu = GameObject::Create("Menu")->AddComponent<Menu>();
  menu->cam = cam;
  SceneMusic::Add(*GameObject::Create("MenuMusic"), "synth/music_menu");
  // Has to come before BuildDailyBonus, which reads entries 0 to 6 without checking the size, so
  // the list needs at least seven amounts.
  menu->dailyCoins = FrontEndData::DailyCoins();

  GameObject* main = Page(canvas, "MainPage");
  menu->mpage = main;
  // The main menu has no back of its own: the back key is the services layer's exit page.
  GameObject* title = Panel(main, "Title", kTop, {0, -36}, {620, 140}, Skin().panel);
  menu->title = title;
  Label(title, "Name", "JEXARO", kCenter, {0, 14}, {600, 90}, 84, Skin().highlight);
  Label(title, "Tagline", "MEGA RAMP STUNTS", kBottom, {0, 8}, {600, 36}, 26, Skin().muted);
  // Buttons kept in a Menu field can be switched or moved by Menu later. ThemeBtn and FbShare are
  // only bound: their clicks arrive, but Menu gets no field for them.
  menu->startgame = Bound(menu, "OnPlayClick", main, "startgame", "PLAY", kCenter, {0, 20}, {340, 120})->gameObject;
  menu->multiPlaterBtn =
      Bound(menu, "MultiPlayer", main, "multiPlaterBtn", "MULTIPLAYER", kCenter, {0, -110}, {340, 80}, Skin().blue)->gameObject;
  Bound(menu, "ThemeSelectionOn", main, "ThemeBtn", "FREE DRIVE", kCenter, {0, -205}, {340, 70}, Skin().blue);
  // The lower left row is spaced by hand with gaps of 20: 30 + 220 + 20 gives 270 for HELP, and
  // 270 + 160 + 20 gives 450 for SETTINGS. A wider button means shifting those to its right.
  menu->moregames = Bound(menu, "OnMoreGamesClick", main, "moregames", "MORE GAMES", kBottomLeft, {30, 30}, {220, 70}, Skin().blue)->gameObject;
  menu->helpbtn = Bound(menu, "OnHelpClick", main, "helpbtn", "HELP", kBottomLeft, {270, 30}, {160, 70}, Skin().blue)->gameObject;
  menu->settings = Bound(menu, "OnSettingsClick", main, "settings", "SETTINGS", kBottomLeft, {450, 30}, {200, 70}, Skin().blue)->gameObject;
  Bound(menu, "MenuFbShare", main, "FbShare", "SHARE", kBottomRight, {-30, 30}, {160, 70}, Skin().blue);
  menu->AchBtn = Bound(menu, "Ach", main, "AchBtn", "ACHIEVEMENTS", kTopLeft, {30, -30}, {240, 64}, Skin().grey)->gameObject;
  menu->LdbBnt = Bound(menu, "Ldb", main, "LdbBnt", "LEADERBOARD", kTopLeft, {30, -110}, {240, 64}, Skin().grey)->gameObject;
  CashCounter(main);
  // Who is playing: the name of the social login, or "Player".
  auto* playerName = Label(main, "PlayerName", LoginHandler::Instance ? LoginHandler::Instance->GetName() : "Player",
                          kTopRight, {-24, -100}, {420, 50}, 30, Skin().highlight);
  playerName->alignment = TextAnchor::MiddleRight;
  playerName->translatable = LoginHandler::Instance == nullptr || LoginHandler::Instance->GetName() == "Player";

  BuildSettingsPage(canvas, menu);
  BuildHelpPage(canvas, menu);
  BuildThemePanel(canvas, menu);

  GameObject* panel = nullptr;
  GameObject* gift = Popup(canvas, "PopCoins", {700, 340}, panel);
  // The gift is switched on explicitly, so it is up as soon as the menu is built. The 1000 in its
  // text is plain wording, not tied to a value, and has to be kept in step with what is paid.
  gift->SetActive(true);
  menu->popcoins = gift;
  Label(panel, "Title", "FREE GIFT", kTop, {0, -20}, {600, 70}, Skin().titleSize);
  Label(panel, "Text", "1000 cash, just for playing!", kCenter, {0, 10}, {600, 80});
  Bound(menu, "popcoinsclose", panel, "PopCoinsCollect", "COLLECT", kBottom, {0, 30}, kButton, Skin().green);

  BuildDailyBonus(canvas, menu);

  GameObject* loading = Page(canvas, "Loading", Skin().backdrop);
  menu->loading = loading;
  Label(loading, "Caption", "LOADING...", kCenter, {0, 0}, {500, 90}, 48);
}
