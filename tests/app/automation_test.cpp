#include "platform/automation/automation.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/input.h"
#include "platform/core/log.h"
#include "platform/storage/prefs.h"
#include "platform/core/registry.h"
#include "platform/core/scene_manager.h"
#include "platform/ui/toast.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "support/game_process.h"

using json = nlohmann::json;

namespace {

class Screen : public Component {
 public:
  static inline Ref<Screen> inst;
  static inline int counter = 0;
  std::string lastButton;
  Ref<Text> label;
  float axis = 0;
  bool focused = true;
  void Awake() override { inst = this; }
  void Update() override { axis = Input::GetAxis("Horizontal"); }
  void OnApplicationFocus(bool f) override { focused = f; }
  void ButtonActions(const std::string& name) { lastButton = name; }
  void OnPlayClick() { lastButton = "play"; }
  int Add(int a, int b) { return a + b; }
};

const bool registered = [] {
  Registry::Class<Screen>("Screen")
      .Static("inst", &Screen::inst)
      .Static("counter", &Screen::counter)
      .Field("lastButton", &Screen::lastButton)
      .Field("label", &Screen::label)
      .Op("ButtonActions", &Screen::ButtonActions)
      .Op("OnPlayClick", &Screen::OnPlayClick)
      .Op("Add", &Screen::Add);
  return true;
}();

void BuildScreen(Scene&) {
  GameObject* root = GameObject::Create("Canvas");
  auto* screen = root->AddComponent<Screen>();
  screen->label = GameObject::Create("Title", root)->AddComponent<Text>();
  screen->label->text = "Hello";
  GameObject* hiddenRetry = GameObject::Create("Retry", root);
  hiddenRetry->AddComponent<Button>()->AddButtonActions(screen);
  hiddenRetry->SetActive(false);
  GameObject::Create("Retry", root)->AddComponent<Button>()->AddButtonActions(screen);
  GameObject::Create("PlayBtn", root)->AddComponent<Button>()->AddListener(screen, "OnPlayClick");
  auto* off = GameObject::Create("Locked", root)->AddComponent<Button>();
  off->AddButtonActions(screen);
  off->interactable = false;
  GameObject::Create("Crate", root)->transform.localPosition = {1, 2, 3};
}

class AutomationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Get().Reset();
    Prefs::DeleteAll();
    Input::Reset();
    Log::SetEcho(false);
    SceneManager::Register("Screen", 0, BuildScreen);
    SceneManager::Register("Other", 1, [](Scene&) {});
    SceneManager::LoadScene("Screen");
    Engine::Get().Step(2);
  }
  void TearDown() override { Engine::Get().Reset(); }
  json Do(const json& request) { return json::parse(Automation::Handle(request.dump())); }
};

TEST_F(AutomationTest, ClickPressesTheFirstPressableButtonByNameOrOperation) {
  json a = Do({{"cmd", "click"}, {"name", "Retry"}});
  ASSERT_TRUE(a["ok"]) << a;
  EXPECT_EQ(Screen::inst->lastButton, "Retry");
  EXPECT_TRUE(Do({{"cmd", "click"}, {"name", "Screen.OnPlayClick"}})["ok"]);
  EXPECT_EQ(Screen::inst->lastButton, "play");
  EXPECT_TRUE(Do({{"cmd", "click"}, {"name", "OnPlayClick"}})["ok"]);
  for (const char* refused : {"Locked", "Nothing"}) {
    a = Do({{"cmd", "click"}, {"name", refused}});
    EXPECT_FALSE(a["ok"]) << refused;
    EXPECT_TRUE(a.contains("error"));
  }
}

TEST_F(AutomationTest, GetSetAndCallReachRegisteredMembers) {
  EXPECT_EQ(Do({{"cmd", "get"}, {"target", "Screen.label"}})["value"], json({{"text", "Hello"}}));
  EXPECT_EQ(Do({{"cmd", "get"}, {"target", "Screen.inst"}})["value"]["name"], "Canvas");
  EXPECT_TRUE(Do({{"cmd", "set"}, {"target", "Screen.counter"}, {"value", 7}})["ok"]);
  EXPECT_EQ(Screen::counter, 7);
  EXPECT_EQ(Do({{"cmd", "call"}, {"target", "Screen.Add"}, {"args", {2, 3}}})["result"], 5);
  EXPECT_FALSE(Do({{"cmd", "call"}, {"target", "Screen.Add"}, {"args", {2}}})["ok"]);
  EXPECT_FALSE(Do({{"cmd", "set"}, {"target", "Screen.counter"}, {"value", "x"}})["ok"]);
  EXPECT_FALSE(Do({{"cmd", "get"}, {"target", "Nope.x"}})["ok"]);
  EXPECT_FALSE(Do({{"cmd", "get"}, {"target", "Screen"}})["ok"]);
}

TEST_F(AutomationTest, FindDescribesObjectsByNameOrComponent) {
  json a = Do({{"cmd", "find"}, {"name", "Retry"}});
  ASSERT_EQ(a["objects"].size(), 2u);
  EXPECT_EQ(a["objects"][0]["path"], "Canvas/Retry");
  EXPECT_EQ(a["objects"][0]["activeInHierarchy"], false);
  EXPECT_EQ(Do({{"cmd", "find"}, {"name", "Crate"}})["objects"][0]["position"], json({1.0, 2.0, 3.0}));
  a = Do({{"cmd", "find"}, {"component", "Text"}});
  ASSERT_EQ(a["objects"].size(), 1u);
  EXPECT_EQ(a["objects"][0]["text"], "Hello");
  EXPECT_FALSE(Do({{"cmd", "find"}, {"component", "Unknown"}})["ok"]);
}

TEST_F(AutomationTest, SceneLoadInputAndFocusRequests) {
  EXPECT_FALSE(Do({{"cmd", "load"}, {"scene", "Nowhere"}})["ok"]);
  json a = Do({{"cmd", "load"}, {"scene", "Other"}});
  ASSERT_TRUE(a["ok"]) << a;
  a = Do({{"cmd", "scene"}});
  EXPECT_EQ(a["scene"], "Other");
  EXPECT_EQ(a["history"], json({"Screen", "Other"}));

  Do({{"cmd", "load"}, {"scene", "Screen"}});
  EXPECT_TRUE(Do({{"cmd", "axis"}, {"name", "Horizontal"}, {"value", -0.5}})["ok"]);
  Do({{"cmd", "frames"}, {"n", 1}});
  EXPECT_FLOAT_EQ(Screen::inst->axis, -0.5f);
  Do({{"cmd", "axis"}, {"name", "Horizontal"}, {"value", nullptr}});
  Do({{"cmd", "input"}, {"key", "D"}, {"down", true}});
  Do({{"cmd", "frames"}, {"n", 1}});
  EXPECT_FLOAT_EQ(Screen::inst->axis, 1.0f) << "keys drive the axis once the scripted value is cleared";
  Do({{"cmd", "focus"}, {"value", false}});
  EXPECT_FALSE(Screen::inst->focused);
  a = Do({{"cmd", "teleport"}, {"name", "Crate"}, {"position", {5, 6, 7}}, {"rotation", {0, 90, 0}}});
  EXPECT_EQ(a["position"], json({5.0, 6.0, 7.0}));
  EXPECT_FALSE(Do({{"cmd", "teleport"}, {"name", "Crate"}, {"position", {5, 6}}})["ok"]);
}

TEST_F(AutomationTest, PrefsLogAndToastRequests) {
  Do({{"cmd", "prefs.set"}, {"key", "n"}, {"int", 3}});
  Do({{"cmd", "prefs.set"}, {"key", "f"}, {"float", 0.5}});
  Do({{"cmd", "prefs.set"}, {"key", "s"}, {"string", "x"}});
  EXPECT_EQ(Do({{"cmd", "prefs.get"}, {"key", "f"}}), json({{"ok", true}, {"exists", true}, {"type", "float"}, {"value", 0.5}}));
  EXPECT_EQ(Do({{"cmd", "prefs.get"}, {"key", "none"}})["type"], nullptr);
  EXPECT_FALSE(Do({{"cmd", "prefs.set"}, {"key", "n"}})["ok"]);
  Do({{"cmd", "prefs.delete"}, {"key", "s"}});
  json all = Do({{"cmd", "prefs.all"}})["prefs"];
  EXPECT_EQ(all.size(), 2u);
  EXPECT_EQ(all["n"]["value"], 3);

  std::size_t next = Do({{"cmd", "log"}, {"since", 0}})["next"];
  Log::Error("something broke");
  json lines = Do({{"cmd", "log"}, {"since", next}})["lines"];
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["level"], "error");
  EXPECT_EQ(lines[0]["text"], "something broke");

  std::size_t toasts = Toast::Count();
  Toast::Show("Internet Not Available");
  EXPECT_EQ(Do({{"cmd", "toasts"}, {"since", toasts}})["toasts"], json({"Internet Not Available"}));
  EXPECT_FALSE(Do({{"cmd", "log"}, {"since", -1}})["ok"]);
}

TEST_F(AutomationTest, MalformedRequestsAreAnsweredNotFatal) {
  for (const char* line : {"not json", "[1,2]", "{}", "{\"cmd\":\"frames\"}", "{\"cmd\":\"fly\"}"}) {
    json a = json::parse(Automation::Handle(line));
    EXPECT_EQ(a["ok"], false) << line;
    EXPECT_TRUE(a["error"].is_string()) << line;
  }
}

TEST(AutomationProcess, TheRealGameAnswersOneLinePerRequestAndKeepsProgress) {
  TempDir dir;
  {
    GameProcess game({"--headless", "--automation", "--data-dir", dir.path(), "--seed", "3"});
    json a = game.Send({{"cmd", "scene"}});
    ASSERT_TRUE(a.is_object()) << "no answer from the game";
    EXPECT_EQ(a["ok"], true);
    EXPECT_EQ(a["history"].size(), 1u) << "the first scene started before the first request";
    a = game.Send({{"cmd", "frames"}, {"n", 60}});
    EXPECT_NEAR(a["time"].get<double>(), a["frame"].get<double>() / 60.0, 0.1);
    EXPECT_EQ(json::parse(game.SendRaw("garbage"))["ok"], false) << "bad lines get an error answer";
    EXPECT_EQ(game.Send({{"cmd", "call"}, {"target", "GameManager.GetCost"}, {"args", {"C19"}}})["result"], 125000);
    EXPECT_EQ(game.Send({{"cmd", "call"}, {"target", "GameManager.AddCash"}, {"args", {700}}})["ok"], true);
    EXPECT_EQ(game.Send({{"cmd", "quit"}})["ok"], true);
    EXPECT_EQ(game.Wait(), 0);
  }
  GameProcess again({"--headless", "--automation", "--data-dir", dir.path()});
  json a = again.Send({{"cmd", "prefs.get"}, {"key", "VudozUdopAvailCash"}});
  EXPECT_EQ(a["value"], 700);
  again.Send({{"cmd", "quit"}});
  EXPECT_EQ(again.Wait(), 0);
}

TEST(AutomationProcess, BadCommandLinesAreRefusedClearly) {
  for (std::vector<std::string> args : {std::vector<std::string>{"--fps", "0"}, {"--bogus"}, {"--headless", "--scene", "Nowhere"}}) {
    GameProcess game(args);
    EXPECT_EQ(game.Wait(), 2);
  }
}

}  // namespace

namespace {

TEST(AutomationProcess, AnalyticsEventsAreAnsweredInOrderAndKeptInTheDataFolder) {
  TempDir dir;
  GameProcess game({"--headless", "--automation", "--data-dir", dir.path(), "--scene", "GamePlay"});
  game.Send({{"cmd", "prefs.set"}, {"key", "VudozUdopAvailCash"}, {"int", 5000}});
  std::size_t before = game.Send({{"cmd", "events"}, {"since", 0}})["next"];
  game.Send({{"cmd", "set"}, {"target", "PurchaseChecr.vname"}, {"value", "C4"}});
  ASSERT_EQ(game.Send({{"cmd", "call"}, {"target", "PurchaseChecr.OnBuyClick"}})["ok"], true);
  json events = game.Send({{"cmd", "events"}, {"since", before}});
  ASSERT_EQ(events["events"].size(), 1u) << events;
  EXPECT_EQ(events["events"][0]["id"], "SelecrVehicle:UnlockedC4");
  game.Send({{"cmd", "quit"}});
  ASSERT_EQ(game.Wait(), 0);
  std::ifstream log(dir.path() + "/analytics.log");
  std::string line, last;
  while (std::getline(log, line)) last = line;
  EXPECT_EQ(last, "design\t\tSelecrVehicle:UnlockedC4");
}

}  // namespace
