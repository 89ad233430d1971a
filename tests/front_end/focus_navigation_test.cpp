// Menus driven by the arrow keys and the pad, through the driver's `input` requests as a script
// would: the focus shows at the first key, moves to the nearest reachable button in the key's
// screen direction, Return or A presses it, and it keeps off hidden buttons, buttons behind a
// popup and the run's own controls; the mouse hides it again.
#include <nlohmann/json.hpp>

#include <memory>

#include "front_end/front_end_fixture.h"
#include "services/date_time.h"
#include "platform/automation/automation.h"
#include "platform/render/screen.h"
#include "platform/ui/canvas.h"
#include "platform/ui/focus_navigator.h"
#include "platform/ui/ui_factory.h"
#include "scenes/menu_scene.h"

namespace front_end_test {
namespace {

using nlohmann::json;

// Counts the frames in which a script still saw the key go down.
class KeyWatcher : public Component {
 public:
  std::string key;
  int seen = 0;
  void Update() override { seen += Input::GetKeyDown(key) ? 1 : 0; }
};

class FocusNavigationTest : public FrontEndFixture {
 protected:
  void SetUp() override {
    FrontEndFixture::SetUp();
    Input::Reset();
  }
  void TearDown() override {
    Input::Reset();
    FrontEndFixture::TearDown();
  }
  // The menu as a returning player sees it: no welcome, gift or daily bonus in the way.
  void OpenMenu(bool giftShown = false) {
    Prefs::SetInt("isWelcomeShown", 1);
    Prefs::SetInt("IsTutorialDone", 1);
    Prefs::SetInt("popcoins", giftShown ? 0 : 1);
    Prefs::SetInt("CurrentDay", 1);
    Prefs::SetString("CurrentTime", DateTime::Now().ToString());
    Open("MenuScreen", BuildMenuScene);
    Engine::Get().Advance(3.5);  // the menu's buttons pop and rise in
    Watch();
  }
  // A navigator of its own for each screen opened, as a fresh game has.
  void Watch() {
    focus = std::make_unique<FocusNavigator>();
    Engine::Get().AddSystem(focus.get());
  }
  static json Do(const json& request) { return json::parse(Automation::Handle(request.dump())); }
  static void Key(const std::string& key) {
    ASSERT_EQ(Do({{"cmd", "input"}, {"key", key}, {"down", true}})["ok"], true);
    Engine::Get().Step(1);
    ASSERT_EQ(Do({{"cmd", "input"}, {"key", key}, {"down", false}})["ok"], true);
    Engine::Get().Step(1);
  }
  std::string Focused() const {
    Button* b = focus ? focus->focused() : nullptr;
    return b ? b->gameObject->name : "";
  }
  static std::vector<std::string> ReachableNames() {
    std::vector<std::string> names;
    for (Button* b : FocusNavigator::Reachable(UiLayout::Build(Screen::width, Screen::height))) names.push_back(b->gameObject->name);
    return names;
  }
  std::unique_ptr<FocusNavigator> focus;
};

struct Controls {
  const char* up;
  const char* down;
  const char* left;
  const char* right;
  const char* press;
};
const Controls kKeyboard{"UpArrow", "DownArrow", "LeftArrow", "RightArrow", "Return"};
const Controls kPad{"PadUp", "PadDown", "PadLeft", "PadRight", "PadA"};

TEST_F(FocusNavigationTest, TheFocusIsHiddenUntilAKeyAndTheFirstKeyShowsItOnPlay) {
  OpenMenu();
  EXPECT_EQ(Focused(), "") << "a menu opens without a focus ring";
  float x = 5;
  for (const char* key : {"DownArrow", "PadRight", "Return", "PadA"}) {
    SCOPED_TRACE(key);
    Input::SetMousePosition({x++, 5});  // the mouse moved: the ring goes
    Engine::Get().Step(1);
    EXPECT_EQ(Focused(), "");
    Key(key);
    EXPECT_EQ(Focused(), "startgame") << "the first key shows the focus on PLAY without moving or pressing it";
    EXPECT_TRUE(Visible("MainPage"));
    EXPECT_EQ(SceneManager::ActiveSceneName(), "MenuScreen");
  }
}

TEST_F(FocusNavigationTest, ArrowsAndTheDpadMoveTheFocusInScreenDirection) {
  // The main page: PLAY, MULTIPLAYER and FREE DRIVE stacked in the middle, MORE GAMES, HELP,
  // SETTINGS along the bottom left, SHARE bottom right, ACHIEVEMENTS over LEADERBOARD top left.
  struct Step {
    const char* Controls::*key;
    const char* lands;
  } road[] = {
      {&Controls::down, "multiPlaterBtn"}, {&Controls::down, "ThemeBtn"}, {&Controls::down, "settings"},
      {&Controls::left, "helpbtn"},        {&Controls::left, "moregames"}, {&Controls::left, "moregames"},  // the edge: it stays
      {&Controls::right, "helpbtn"},       {&Controls::right, "settings"}, {&Controls::right, "FbShare"},
      {&Controls::right, "FbShare"},       {&Controls::up, "ThemeBtn"},   {&Controls::up, "multiPlaterBtn"},
      {&Controls::up, "startgame"},        {&Controls::up, "LdbBnt"},     {&Controls::up, "AchBtn"},
      {&Controls::up, "AchBtn"},           {&Controls::down, "LdbBnt"},
  };
  for (const Controls* c : {&kKeyboard, &kPad}) {
    SCOPED_TRACE(c->press);
    OpenMenu();
    Key(c->down);
    ASSERT_EQ(Focused(), "startgame");
    for (const Step& s : road) {
      std::string from = Focused();
      Key(c->*s.key);
      EXPECT_EQ(Focused(), s.lands) << "from " << from << " by " << c->*s.key;
    }
    Engine::Get().Reset();
    Engine::Get().Step(1);
  }
}

TEST_F(FocusNavigationTest, ReturnAndAPressTheFocusedButtonAndTheFocusMovesOntoTheOpenedPage) {
  for (const Controls* c : {&kKeyboard, &kPad}) {
    SCOPED_TRACE(c->press);
    OpenMenu();
    Key(c->down);
    Key(c->down);
    Key(c->down);
    Key(c->down);
    ASSERT_EQ(Focused(), "settings");
    Key(c->press);
    EXPECT_TRUE(Visible("SettingsPage")) << "the press opened the settings page";
    // The page covers the main menu: the focus is on one of its buttons, and stays on them.
    std::vector<std::string> reachable = ReachableNames();
    for (const char* covered : {"startgame", "settings", "helpbtn", "AchBtn"})
      EXPECT_EQ(std::count(reachable.begin(), reachable.end(), covered), 0) << covered << " lies behind the page";
    EXPECT_EQ(std::count(reachable.begin(), reachable.end(), "SettingsBack"), 1);
    for (const char* Controls::*k : {&Controls::up, &Controls::left, &Controls::down, &Controls::right, &Controls::down,
                                    &Controls::down, &Controls::down, &Controls::left}) {
      Key(c->*k);
      ASSERT_NE(Focused(), "");
      EXPECT_EQ(Obj(Focused())->activeInHierarchy(), true);
      EXPECT_EQ(std::count(reachable.begin(), reachable.end(), Focused()), 1) << Focused();
    }
    // Down from anywhere on the page ends on its BACK, which Return / A presses.
    for (int i = 0; i < 6; ++i) Key(c->down);
    ASSERT_EQ(Focused(), "SettingsBack");
    Key(c->press);
    EXPECT_FALSE(Visible("SettingsPage"));
    EXPECT_TRUE(Visible("MainPage"));
    Engine::Get().Reset();
    Engine::Get().Step(1);
  }
}

TEST_F(FocusNavigationTest, ThePopupOnTopHasTheFocusAndTheButtonsBehindItAreNeverReached) {
  OpenMenu(true);
  ASSERT_TRUE(Visible("PopCoins"));
  EXPECT_EQ(ReachableNames(), std::vector<std::string>{"PopCoinsCollect"});
  Key("DownArrow");
  EXPECT_EQ(Focused(), "PopCoinsCollect") << "the first key shows the focus on the popup's button";
  for (const char* key : {"UpArrow", "DownArrow", "LeftArrow", "RightArrow", "PadUp", "PadLeft"}) {
    Key(key);
    EXPECT_EQ(Focused(), "PopCoinsCollect") << key << " never leaves the popup";
  }
  int cash = Cash();
  Key("PadA");
  EXPECT_FALSE(Visible("PopCoins"));
  EXPECT_EQ(Cash(), cash + 1000) << "COLLECT was pressed once";
  EXPECT_EQ(Focused(), "startgame") << "with the popup gone, the focus is back on the page under it";
}

TEST_F(FocusNavigationTest, HiddenAndSwitchedOffButtonsAreSkipped) {
  struct Case {
    const char* what;
    void (*change)(GameObject& multiplayer);
  } cases[] = {
      {"hidden", [](GameObject& g) { g.SetActive(false); }},
      {"not interactable", [](GameObject& g) { g.GetComponent<Button>()->interactable = false; }},
      {"switched off", [](GameObject& g) { g.GetComponent<Button>()->SetEnabled(false); }},
      {"faded out", [](GameObject& g) { g.AddComponent<CanvasGroup>()->alpha = 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OpenMenu();
    c.change(*Obj("multiPlaterBtn"));
    Key("DownArrow");
    ASSERT_EQ(Focused(), "startgame");
    Key("DownArrow");
    EXPECT_EQ(Focused(), "ThemeBtn") << "MULTIPLAYER is passed over";
    Key("UpArrow");
    EXPECT_EQ(Focused(), "startgame");
    Engine::Get().Reset();
    Engine::Get().Step(1);
  }
}

TEST_F(FocusNavigationTest, TheFocusLeavesAButtonThatIsHiddenUnderIt) {
  OpenMenu();
  Key("DownArrow");
  Key("DownArrow");
  ASSERT_EQ(Focused(), "multiPlaterBtn");
  Obj("multiPlaterBtn")->SetActive(false);
  Engine::Get().Step(1);
  EXPECT_EQ(Focused(), "startgame") << "a hidden button never keeps the focus";
}

TEST_F(FocusNavigationTest, TheMouseHidesTheFocusAndTheNextKeyShowsItWhereItWas) {
  OpenMenu();
  Key("DownArrow");
  Key("DownArrow");
  ASSERT_EQ(Focused(), "multiPlaterBtn");
  Input::SetMousePosition({20, 700});  // over no button
  Engine::Get().Step(1);
  EXPECT_EQ(Focused(), "") << "the mouse is back in hand";
  Key("DownArrow");
  EXPECT_EQ(Focused(), "multiPlaterBtn") << "the key shows the focus where it was, without moving it";
}

TEST_F(FocusNavigationTest, PlayControlsKeepTheKeysAndTheFocusUsesUpOnlyTheKeysItAnswers) {
  // A run's screen: the pause button in the corner belongs to the play.
  SceneManager::Register("RunScreen", 39, [](Scene&) {
    GameObject* canvas = UiFactory::CreateCanvas("Canvas");
    GameObject* controls = GameObject::Create("Controls", canvas);
    controls->AddComponent<PlayControls>();
    UiFactory::CreateButton(controls, "PauseBtn", "II", UiAnchor::kTopRight, {-30, -30}, {80, 80});
    for (const char* key : {"PadA", "UpArrow"}) {
      auto* w = GameObject::Create(std::string("Watch") + key)->AddComponent<KeyWatcher>();
      w->key = key;
    }
  });
  SceneManager::LoadScene("RunScreen");
  Engine::Get().Step(2);
  Watch();
  auto seen = [](const char* key) { return Obj(std::string("Watch") + key)->GetComponent<KeyWatcher>()->seen; };
  EXPECT_TRUE(ReachableNames().empty());
  Key("UpArrow");
  Key("PadA");
  EXPECT_EQ(Focused(), "") << "no menu focus over the run's controls";
  EXPECT_EQ(seen("UpArrow"), 1);
  EXPECT_EQ(seen("PadA"), 1) << "A still gets the player into the vehicle";

  // A popup over the run takes the keys: A presses its button and nothing else hears it.
  GameObject* popup = UiFactory::CreatePanel(Obj("Canvas"), "PausePage", {0, 0, 0, 0.6f});
  int pressed = 0;
  UiFactory::CreateButton(popup, "Resume", "RESUME", UiAnchor::kCenter, {0, 0}, {240, 80})->AddListener("count", [&] { ++pressed; });
  Engine::Get().Step(1);
  Key("PadA");
  EXPECT_EQ(Focused(), "Resume");
  Key("PadA");
  EXPECT_EQ(pressed, 1);
  EXPECT_EQ(seen("PadA"), 1) << "the popup's presses are the focus's alone";
}

TEST_F(FocusNavigationTest, APageNamesTheButtonItsFocusStartsOn) {
  SceneManager::Register("Results", 39, [](Scene&) {
    GameObject* canvas = UiFactory::CreateCanvas("Canvas");
    GameObject* page = UiFactory::CreatePanel(canvas, "Page", {0, 0, 0, 0.6f});
    UiFactory::CreateButton(page, "DoubleCash", "DOUBLE CASH", UiAnchor::kLeft, {40, 0}, {220, 100});
    Button* next = UiFactory::CreateButton(page, "Next", "NEXT", UiAnchor::kBottom, {0, 40}, {240, 90});
    UiFactory::CreateButton(page, "Back", "BACK", UiAnchor::kTopLeft, {30, -30}, {150, 70});
    page->AddComponent<DefaultButton>()->buttons = {Ref<Button>(next)};
  });
  SceneManager::LoadScene("Results");
  Engine::Get().Step(2);
  Watch();
  Key("LeftArrow");
  EXPECT_EQ(Focused(), "Next");
  Key("LeftArrow");
  EXPECT_EQ(Focused(), "DoubleCash");
  Key("UpArrow");
  EXPECT_EQ(Focused(), "Back");
}

}  // namespace
}  // namespace front_end_test
