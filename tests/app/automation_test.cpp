/*
 * Checks a line-based JSON request interface to a running game, first inside the test process and
 * then against the real executable. The fixture builds a small scene around one component whose
 * fields show what a request did, sends requests through Do, and fails a test that logs an error
 * it did not announce. The process tests start the game with a temporary data folder, talk to it
 * request by request, and read exit statuses, error output and stored files. Progress is proved by
 * starting a second game on the same folder after the first has ended.
 */
#include "platform/automation/automation.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/input.h"
#include "platform/core/log.h"
#include "platform/storage/prefs.h"
#include "platform/core/registry.h"
#include "platform/core/scene_manager.h"
#include "platform/core/time.h"
#include "platform/ui/toast.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "support/game_process.h"

using json = nlohmann::json;

namespace {

// The probe that requests act on: its methods and callbacks record what reached them, and the
// tests read the result through inst. axis and focused are not registered, so the tests look at
// them directly rather than by a get request.
class Screen : public Component {
 public:
  // Awake points this at the newest Screen, so after a scene is loaded again the tests see the new
  // component and its fresh fields.
  static inline Ref<Screen> inst;
  // Static, so its value outlives a scene and is not put back by SetUp. A test that depends on the
  // count sets it first.
  static inline int counter = 0;
  std::string lastButton;
  Ref<Text> label;
  float axis = 0;
  bool focused = true;
  void Awake() override { inst = this; }
  // The axis is sampled once a frame, so a changed input shows here only after a frame has run.
  void Update() override { axis = Input::GetAxis("Horizontal"); }
  void OnApplicationFocus(bool f) override { focused = f; }
  void ButtonActions(const std::string& name) { lastButton = name; }
  void OnPlayClick() { lastButton = "play"; }
  int Add(int a, int b) { return a + b; }
};

// Counts Screen::counter up by one a frame and logs each count.
class Ticker : public Component {
 public:
  // Counts before logging, so from 0 the first line is "tick 1", and the number in the newest line
  // equals the counter once the frame is over.
  void Update() override { Log::Info("tick " + std::to_string(++Screen::counter)); }
};

// The initializer runs the registration before main starts the tests. The constant exists only to
// give that call a place at namespace scope.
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

// Builds one object for each case the click and find tests need: a hidden button, a pressable one
// with the same name, one with a named operation, one that is not interactable, and a plain object
// with a position.
void BuildScreen(Scene&) {
  GameObject* root = GameObject::Create("Canvas");
  auto* screen = root->AddComponent<Screen>();
  screen->label = GameObject::Create("Title", root)->AddComponent<Text>();
  screen->label->text = "Hello";
  // The hidden Retry must be created before the visible one. The click test then has to pass over
  // the first match, and the find test expects the inactive object at index 0.
  GameObject* hiddenRetry = GameObject::Create("Retry", root);
  hiddenRetry->AddComponent<Button>()->AddButtonActions(screen);
  hiddenRetry->SetActive(false);
  GameObject::Create("Retry", root)->AddComponent<Button>()->AddButtonActions(screen);
  // The object's name differs from its operation, so a click on "OnPlayClick" can succeed only by
  // matching the operation.
  GameObject::Create("PlayBtn", root)->AddComponent<Button>()->AddListener(screen, "OnPlayClick");
  auto* off = GameObject::Create("Locked", root)->AddComponent<Button>();
  off->AddButtonActions(screen);
  off->interactable = false;
  // Three different coordinates, so a swapped axis would show in the answer.
  GameObject::Create("Crate", root)->transform.localPosition = {1, 2, 3};
}

class AutomationTest : public ::testing::Test {
 protected:
  // Clears what an earlier test left behind, registers the scenes, then loads and runs two frames
  // so that Screen::inst is set before the test body. The log mark comes last, so TearDown judges
  // only lines logged from then on.
  void SetUp() override {
    Engine::Get().Reset();
    Prefs::DeleteAll();
    Input::Reset();
    Log::SetEcho(false);
    SceneManager::Register("Screen", 0, BuildScreen);
    SceneManager::Register("Other", 1, [](Scene&) {});
    SceneManager::LoadScene("Screen");
    Engine::Get().Step(2);
    logStart = Log::Count();
  }
  // Every error logged during the test must be one the test expects.
  void TearDown() override {
    // An error line passes if it contains at least one of the expected fragments. Other log levels
    // are skipped. The check comes before the engine is reset.
    for (const LogLine& line : Log::Since(logStart)) {
      if (line.level != LogLevel::Error) continue;
      bool known = false;
      for (const auto& fragment : expectedErrors) known = known || line.text.find(fragment) != std::string::npos;
      EXPECT_TRUE(known) << "unexpected error logged: " << line.text;
    }
    Engine::Get().Reset();
  }
  // Takes the same text form in and out as the real game does. An answer that is not valid JSON
  // throws in the parse and so fails the test.
  json Do(const json& request) { return json::parse(Automation::Handle(request.dump())); }
  int Frame() const { return Time::frameCount; }

  std::size_t logStart = 0;
  std::vector<std::string> expectedErrors;
};

// The click on Retry works although the first object of that name is inactive, and ButtonActions
// receives the name of the pressed button.
TEST_F(AutomationTest, ClickPressesTheFirstPressableButtonByNameOrOperation) {
  json a = Do({{"cmd", "click"}, {"name", "Retry"}});
  ASSERT_TRUE(a["ok"]) << a;
  EXPECT_EQ(Screen::inst->lastButton, "Retry");
  // An operation can be named with its class in front or alone, as in the second request below.
  EXPECT_TRUE(Do({{"cmd", "click"}, {"name", "Screen.OnPlayClick"}})["ok"]);
  EXPECT_EQ(Screen::inst->lastButton, "play");
  EXPECT_TRUE(Do({{"cmd", "click"}, {"name", "OnPlayClick"}})["ok"]);
  // Locked exists but is not interactable, and Nothing matches no object. Both must give an error
  // rather than a silent success.
  for (const char* refused : {"Locked", "Nothing"}) {
    a = Do({{"cmd", "click"}, {"name", refused}});
    EXPECT_FALSE(a["ok"]) << refused;
    EXPECT_TRUE(a.contains("error"));
  }
}

TEST_F(AutomationTest, GetSetAndCallReachRegisteredMembers) {
  // A reference to a Text answers with the content of the component, while the static reference to
  // a Screen below answers with its object's name.
  EXPECT_EQ(Do({{"cmd", "get"}, {"target", "Screen.label"}})["value"], json({{"text", "Hello"}}));
  EXPECT_EQ(Do({{"cmd", "get"}, {"target", "Screen.inst"}})["value"]["name"], "Canvas");
  EXPECT_TRUE(Do({{"cmd", "set"}, {"target", "Screen.counter"}, {"value", 7}})["ok"]);
  EXPECT_EQ(Screen::counter, 7);
  EXPECT_EQ(Do({{"cmd", "call"}, {"target", "Screen.Add"}, {"args", {2, 3}}})["result"], 5);
  // The refusals: one argument for a two-argument operation, a string for an int, an unknown
  // class, and a class with no member named.
  EXPECT_FALSE(Do({{"cmd", "call"}, {"target", "Screen.Add"}, {"args", {2}}})["ok"]);
  EXPECT_FALSE(Do({{"cmd", "set"}, {"target", "Screen.counter"}, {"value", "x"}})["ok"]);
  EXPECT_FALSE(Do({{"cmd", "get"}, {"target", "Nope.x"}})["ok"]);
  EXPECT_FALSE(Do({{"cmd", "get"}, {"target", "Screen"}})["ok"]);
}

// A find by name also lists inactive objects, so Retry gives two entries. A component name that is
// not known is an error, not an empty list.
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
  // The refused load leaves no trace: the history below holds just Screen and Other. The scene
  // request after the good load already sees the new scene, with no frames request in between.
  EXPECT_FALSE(Do({{"cmd", "load"}, {"scene", "Nowhere"}})["ok"]);
  json a = Do({{"cmd", "load"}, {"scene", "Other"}});
  ASSERT_TRUE(a["ok"]) << a;
  a = Do({{"cmd", "scene"}});
  EXPECT_EQ(a["scene"], "Other");
  EXPECT_EQ(a["history"], json({"Screen", "Other"}));

  // Goes back to Screen, which gives a new component for the input checks below.
  Do({{"cmd", "load"}, {"scene", "Screen"}});
  EXPECT_TRUE(Do({{"cmd", "axis"}, {"name", "Horizontal"}, {"value", -0.5}})["ok"]);
  // One frame lets Screen::Update read the scripted axis. Without it the field would still hold 0.
  Do({{"cmd", "frames"}, {"n", 1}});
  EXPECT_FLOAT_EQ(Screen::inst->axis, -0.5f);
  // A null value clears the scripted axis. While one is set, the key pressed next could not be
  // told apart from it.
  Do({{"cmd", "axis"}, {"name", "Horizontal"}, {"value", nullptr}});
  Do({{"cmd", "input"}, {"key", "D"}, {"down", true}});
  Do({{"cmd", "frames"}, {"n", 1}});
  EXPECT_FLOAT_EQ(Screen::inst->axis, 1.0f) << "keys drive the axis once the scripted value is cleared";
  // The focus change reaches the component within the request, so no frame is run before the
  // check.
  Do({{"cmd", "focus"}, {"value", false}});
  EXPECT_FALSE(Screen::inst->focused);
  a = Do({{"cmd", "teleport"}, {"name", "Crate"}, {"position", {5, 6, 7}}, {"rotation", {0, 90, 0}}});
  EXPECT_EQ(a["position"], json({5.0, 6.0, 7.0}));
  EXPECT_FALSE(Do({{"cmd", "teleport"}, {"name", "Crate"}, {"position", {5, 6}}})["ok"]);

  // Turned over about its length, the crate answers its angles and an up that points down.
  Do({{"cmd", "teleport"}, {"name", "Crate"}, {"position", {5, 6, 7}}, {"rotation", {0, 90, 180}}});
  // A half turn about z takes up from (0, 1, 0) to (0, -1, 0), and the quarter turn about y then
  // leaves it there. The angles get a wider tolerance than the vector.
  json crate = Do({{"cmd", "find"}, {"name", "Crate"}})["objects"][0];
  const float expectRotation[3] = {0, 90, 180}, expectUp[3] = {0, -1, 0};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(crate["rotation"][i].get<float>(), expectRotation[i], 0.01f) << i;
    EXPECT_NEAR(crate["up"][i].get<float>(), expectUp[i], 1e-4f) << i;
  }
  // The canvas was never turned, so its up is compared exactly.
  EXPECT_EQ(Do({{"cmd", "get"}, {"target", "Screen.inst"}})["value"]["up"], json({0.0, 1.0, 0.0}));
}

TEST_F(AutomationTest, PrefsLogAndToastRequests) {
  Do({{"cmd", "prefs.set"}, {"key", "n"}, {"int", 3}});
  Do({{"cmd", "prefs.set"}, {"key", "f"}, {"float", 0.5}});
  Do({{"cmd", "prefs.set"}, {"key", "s"}, {"string", "x"}});
  // Compares the whole answer, so an extra or missing field would fail as well.
  EXPECT_EQ(Do({{"cmd", "prefs.get"}, {"key", "f"}}), json({{"ok", true}, {"exists", true}, {"type", "float"}, {"value", 0.5}}));
  EXPECT_EQ(Do({{"cmd", "prefs.get"}, {"key", "none"}})["type"], nullptr);
  // A set without a value is refused and must not touch the key: n still reads 3 below. With s
  // deleted, n and f are the two entries left.
  EXPECT_FALSE(Do({{"cmd", "prefs.set"}, {"key", "n"}})["ok"]);
  Do({{"cmd", "prefs.delete"}, {"key", "s"}});
  json all = Do({{"cmd", "prefs.all"}})["prefs"];
  EXPECT_EQ(all.size(), 2u);
  EXPECT_EQ(all["n"]["value"], 3);

  // Only the cursor is wanted here. Passing next back as since limits the later answer to lines
  // logged after this point.
  std::size_t next = Do({{"cmd", "log"}, {"since", 0}})["next"];
  // Must be filled in for TearDown, which would otherwise fail the test for the error logged on
  // the next line.
  expectedErrors = {"something broke"};
  Log::Error("something broke");
  json lines = Do({{"cmd", "log"}, {"since", next}})["lines"];
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["level"], "error");
  EXPECT_EQ(lines[0]["text"], "something broke");

  // Takes the count first, so toasts shown earlier do not appear in the answer.
  std::size_t toasts = Toast::Count();
  Toast::Show("Internet Not Available");
  EXPECT_EQ(Do({{"cmd", "toasts"}, {"since", toasts}})["toasts"], json({"Internet Not Available"}));
  EXPECT_FALSE(Do({{"cmd", "log"}, {"since", -1}})["ok"]);
}

TEST_F(AutomationTest, MalformedRequestsAreAnsweredNotFatal) {
  // A request that is well formed but holds 30000 arrays, one inside another, as its value.
  const std::string deep = "{\"cmd\":\"set\",\"target\":\"Screen.counter\",\"value\":" + std::string(30000, '[') +
                           std::string(30000, ']') + "}";
  // In order: text that is not JSON, JSON that is not an object, no command, a missing argument,
  // an unknown command, an empty line, a blank line and the deep one. Parsing the answer also
  // proves that each refusal is itself valid JSON.
  for (std::string line : {std::string("not json"), std::string("[1,2]"), std::string("{}"), std::string("{\"cmd\":\"frames\"}"),
                           std::string("{\"cmd\":\"fly\"}"), std::string(""), std::string("  \t"), deep}) {
    json a = json::parse(Automation::Handle(line));
    EXPECT_EQ(a["ok"], false) << line.substr(0, 40);
    EXPECT_TRUE(a["error"].is_string()) << line.substr(0, 40);
  }
  // 64 levels are still a request.
  json a = Do({{"cmd", "set"}, {"target", "Screen.counter"}, {"value", json::parse(std::string(63, '[') + std::string(63, ']'))}});
  // The 63 arrays and the request object around them make 64 levels. The request still fails,
  // because the counter takes a number, so the error text is what shows that depth was not the
  // reason.
  ASSERT_TRUE(a["error"].is_string()) << a;
  EXPECT_EQ(a["error"].get<std::string>().find("nested"), std::string::npos) << a;
}

TEST_F(AutomationTest, FramesAndAdvanceRunExactlyWhatIsAskedWithinTheirLimits) {
  // Zero is a valid count and runs nothing, which the process tests use to read the frame number.
  for (int n : {0, 1, 37}) {
    int before = Frame();
    json a = Do({{"cmd", "frames"}, {"n", n}});
    ASSERT_TRUE(a["ok"]) << a;
    EXPECT_EQ(Frame() - before, n);
    EXPECT_EQ(a["frame"], Frame());
  }
  int before = Frame();
  ASSERT_TRUE(Do({{"cmd", "advance"}, {"seconds", 0.5}})["ok"]);
  EXPECT_EQ(Frame() - before, 30) << "half a second at 60 frames a second";
  // The largest count accepted: 36000 frames are 600 seconds at 60 a second. With the 30 from the
  // advance the total is 36030.
  ASSERT_TRUE(Do({{"cmd", "frames"}, {"n", 36000}})["ok"]);
  EXPECT_EQ(Frame() - before, 36030);

  before = Frame();
  // Just over a limit (36001 frames, 600.5 seconds, a timeout of 601), not a whole number,
  // negative, or far too large for an integer. The arguments must be checked before any frame
  // runs, as the unchanged frame count shows.
  for (const json& refused : {json{{"cmd", "frames"}, {"n", 36001}}, json{{"cmd", "frames"}, {"n", 2.5}},
                              json{{"cmd", "frames"}, {"n", -1}}, json{{"cmd", "frames"}, {"n", 1e300}},
                              json{{"cmd", "advance"}, {"seconds", 600.5}}, json{{"cmd", "advance"}, {"seconds", -1}},
                              json{{"cmd", "wait"}, {"scene", "Screen"}, {"timeout", 601}}}) {
    json a = Do(refused);
    EXPECT_EQ(a["ok"], false) << refused;
    EXPECT_TRUE(a["error"].is_string()) << refused;
  }
  EXPECT_EQ(Frame(), before) << "a refused request runs no frame";
}

TEST_F(AutomationTest, WaitRunsFramesUntilItsConditionHolds) {
  // The counter is static, so it is set here rather than relied on to be 0.
  Screen::counter = 0;
  int before = Frame();
  json a = Do({{"cmd", "wait"}, {"target", "Screen.counter"}, {"value", 0}});
  ASSERT_TRUE(a["ok"]) << a;
  EXPECT_EQ(Frame(), before) << "a condition that holds already runs no frame";

  // The counter reaches 5 in the fifth frame from now.
  auto* ticker = GameObject::Create("Ticker")->AddComponent<Ticker>();
  (void)ticker;
  before = Frame();
  // The wait must look after every frame: the counter passes through 5 for a single frame, and a
  // later look would find 6 or more.
  a = Do({{"cmd", "wait"}, {"target", "Screen.counter"}, {"value", 5}});
  ASSERT_TRUE(a["ok"]) << a;
  EXPECT_EQ(a["value"], 5);
  EXPECT_EQ(Frame() - before, 5);

  // The counter goes on from 5, so this line appears four frames later. Reading exactly 9
  // afterwards shows that the wait stopped in the frame that logged it.
  a = Do({{"cmd", "wait"}, {"log", "tick 9"}});
  ASSERT_TRUE(a["ok"]) << a;
  EXPECT_EQ(a["log"], "tick 9");
  EXPECT_EQ(Screen::counter, 9);

  a = Do({{"cmd", "load"}, {"scene", "Other"}});
  // The load is asked for directly and not by a request, so it is the wait that has to see it
  // through.
  SceneManager::LoadScene("Screen");
  a = Do({{"cmd", "wait"}, {"scene", "Screen"}});
  ASSERT_TRUE(a["ok"]) << a;
  EXPECT_EQ(a["scene"], "Screen");
  ASSERT_TRUE(Screen::inst) << "the scene's components have started";

  // field is the key under which a timed-out answer reports what the wait last saw, and lastSeen
  // is the value expected there. A null lastSeen means the key must be present but its value is
  // not compared.
  struct Case {
    json request;
    const char* field;
    json lastSeen;
  };
  // None of these can come true: no load of Other is asked for, nobody clicks Retry in the new
  // scene so lastButton stays empty, and the text is not logged.
  for (const Case& c : {Case{{{"cmd", "wait"}, {"scene", "Other"}, {"timeout", 0.2}}, "scene", "Screen"},
                        Case{{{"cmd", "wait"}, {"target", "Screen.lastButton"}, {"value", "Retry"}, {"timeout", 0.2}}, "value", ""},
                        Case{{{"cmd", "wait"}, {"log", "never said"}, {"timeout", 0.2}}, "log", nullptr}}) {
    // Measured with a real clock because the timeout counts real seconds, not game time.
    auto started = std::chrono::steady_clock::now();
    a = Do(c.request);
    double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_EQ(a["ok"], false) << a;
    EXPECT_NE(a["error"].get<std::string>().find("timed out"), std::string::npos) << a;
    ASSERT_TRUE(a.contains(c.field)) << a;
    if (!c.lastSeen.is_null()) {
      EXPECT_EQ(a[c.field], c.lastSeen) << a;
    }
    EXPECT_GE(waited, 0.2);
  }
  // A wait with no condition, or for a scene that was never registered, is refused.
  EXPECT_EQ(Do({{"cmd", "wait"}})["ok"], false);
  EXPECT_EQ(Do({{"cmd", "wait"}, {"scene", "Nowhere"}})["ok"], false);
}

constexpr const char* kNoServer = "http://127.0.0.1:1";

TEST(AutomationProcess, TheRealGameAnswersOneLinePerRequestAndKeepsProgress) {
  TempDir dir;
  {
    // Nothing answers on port 1: the game takes its offline road whatever runs on this machine.
    GameProcess game({"--headless", "--automation", "--data-dir", dir.path(), "--seed", "3", "--services", kNoServer});
    json a = game.Send({{"cmd", "scene"}});
    ASSERT_TRUE(a.is_object()) << "no answer from the game";
    EXPECT_EQ(a["ok"], true);
    ASSERT_FALSE(a["history"].empty());
    EXPECT_EQ(a["history"][0], "Startup") << "the first scene started before the first request";
    // Running zero frames is a way to read the frame number, the base for the counts below.
    const int before = game.Send({{"cmd", "frames"}, {"n", 0}})["frame"];
    a = game.Send({{"cmd", "frames"}, {"n", 60}});
    EXPECT_EQ(a["frame"], before + 60);
    // Game time follows the frame count at 60 a second, with 0.1 seconds allowed for the
    // difference.
    EXPECT_NEAR(a["time"].get<double>(), a["frame"].get<double>() / 60.0, 0.1);
    EXPECT_EQ(json::parse(game.SendRaw("garbage"))["ok"], false) << "bad lines get an error answer";
    EXPECT_EQ(json::parse(game.SendRaw(""))["error"], "empty request") << "and so do blank ones";
    a = json::parse(game.SendRaw(std::string(30000, '[') + std::string(30000, ']')), nullptr, false);
    EXPECT_EQ(a["ok"], false) << "a line nested 30000 deep is refused, not fatal";
    // The padding is 3 << 20 = 3145728 characters, three times a mebibyte, inside an otherwise
    // valid request.
    a = json::parse(game.SendRaw("{\"cmd\":\"scene\",\"pad\":\"" + std::string(3 << 20, 'x') + "\"}"), nullptr, false);
    EXPECT_EQ(a["ok"], false) << "a line over a mebibyte is refused whole";
    EXPECT_EQ(game.Send({{"cmd", "frames"}, {"n", 36001}})["ok"], false);
    // None of the refused lines ran a frame, and the game still gives each request its own answer.
    EXPECT_EQ(game.Send({{"cmd", "frames"}, {"n", 0}})["frame"], before + 60);
    EXPECT_EQ(game.Send({{"cmd", "call"}, {"target", "GameManager.GetCost"}, {"args", {"C19"}}})["result"], 125000);
    // The folder started empty, so the 700 read by the second game can only come from this call
    // and must have been stored on disk.
    EXPECT_EQ(game.Send({{"cmd", "call"}, {"target", "GameManager.AddCash"}, {"args", {700}}})["ok"], true);
    EXPECT_EQ(game.UnexpectedErrors(), std::vector<std::string>{});
    EXPECT_EQ(game.Send({{"cmd", "quit"}})["ok"], true);
    EXPECT_EQ(game.Wait(), 0);
  }
  GameProcess again({"--headless", "--automation", "--data-dir", dir.path()});
  json a = again.Send({{"cmd", "prefs.get"}, {"key", "VudozUdopAvailCash"}});
  EXPECT_EQ(a["value"], 700);
  again.Send({{"cmd", "quit"}});
  EXPECT_EQ(again.Wait(), 0);
}

// Each case pairs arguments with a word the error output must contain, so the message points at
// the argument or the part at fault. The last two ask for a screenshot without a renderer and
// without a frame count.
TEST(AutomationProcess, BadCommandLinesAreRefusedClearly) {
  TempDir dir;
  struct Case {
    std::vector<std::string> args;
    const char* says;
  };
  for (const Case& c : {Case{{"--fps", "0"}, "--fps"}, Case{{"--bogus"}, "--bogus"},
                        Case{{"--headless", "--data-dir", dir.path(), "--scene", "Nowhere"}, "Nowhere"},
                        Case{{"--headless", "--data-dir", ""}, "--data-dir"},
                        Case{{"--headless", "--frames", "5", "--screenshot", dir.path() + "/x.png"}, "renderer"},
                        Case{{"--screenshot", dir.path() + "/x.png"}, "--frames"}}) {
    SCOPED_TRACE(c.args.back());
    GameProcess game(c.args, {}, dir.path() + "/err.txt");
    // Status 2 stands for a bad command line here. An unusable data folder gives 5 in a later
    // test.
    EXPECT_EQ(game.Wait(30), 2);
    std::ifstream err(dir.path() + "/err.txt");
    std::string said((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
  }
  // A refused run must not have written the picture.
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "/x.png"));
}

// A file that cannot be opened reads as an empty string, so a search for the expected message then
// fails.
std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(AutomationProcess, AnUnusableOrTakenDataFolderStopsTheGameWithAClearError) {
  TempDir dir;
  std::ofstream(dir.path() + "/a-file") << "not a folder";
  GameProcess first({"--headless", "--automation", "--data-dir", dir.path() + "/data"});
  // The answer also shows that the first game is up and has its folder open before a second one
  // tries to take it.
  ASSERT_EQ(first.Send({{"cmd", "prefs.set"}, {"key", "VudozUdopAvailCash"}, {"int", 600}})["ok"], true);
  struct Case {
    std::string folder;
    const char* says;
  };
  // A folder in use, a path that is a plain file, and a path below a plain file, which cannot be
  // created.
  for (const Case& c : {Case{dir.path() + "/data", "another game"}, Case{dir.path() + "/a-file", "a-file"},
                        Case{dir.path() + "/a-file/inside", "inside"}}) {
    SCOPED_TRACE(c.folder);
    GameProcess second({"--headless", "--automation", "--data-dir", c.folder}, {}, dir.path() + "/err.txt");
    EXPECT_EQ(second.Wait(30), 5);
    std::string said = ReadText(dir.path() + "/err.txt");
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
  }
  // The refused games must not have disturbed the running one or its store.
  EXPECT_EQ(first.Send({{"cmd", "prefs.get"}, {"key", "VudozUdopAvailCash"}})["value"], 600);
  first.Send({{"cmd", "quit"}});
  EXPECT_EQ(first.Wait(), 0);
  // Once the first game has ended, the folder is free again.
  GameProcess again({"--headless", "--automation", "--data-dir", dir.path() + "/data"});
  EXPECT_EQ(again.Send({{"cmd", "prefs.get"}, {"key", "VudozUdopAvailCash"}})["value"], 600);
  again.Send({{"cmd", "quit"}});
  EXPECT_EQ(again.Wait(), 0);
}

TEST(AutomationProcess, AStoreOnAFullDiskStaysWhereItIsAndThePlayerIsTold) {
  TempDir dir;
  // Every write to /dev/full fails as a full disk does.
  std::filesystem::create_symlink("/dev/full", dir.path() + "/prefs.db");
  GameProcess game({"--headless", "--automation", "--data-dir", dir.path(), "--services", kNoServer});
  // Without since, the answer lists the toasts from the start, so this one is the sole message the
  // player got.
  EXPECT_EQ(game.Send({{"cmd", "toasts"}})["toasts"], json::array({"Progress can't be saved this time"}));
  EXPECT_EQ(game.UnexpectedErrors({"will not be saved"}), std::vector<std::string>{});
  game.Send({{"cmd", "quit"}});
  EXPECT_EQ(game.Wait(), 0);
  // is_symlink looks at the link itself and does not follow it, so a store replaced by a regular
  // file would be caught.
  EXPECT_TRUE(std::filesystem::is_symlink(dir.path() + "/prefs.db")) << "left where it was";
  // A store that cannot be written is not a damaged one, so no copy marked as corrupt may appear
  // beside it.
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    EXPECT_EQ(entry.path().filename().string().find("corrupt"), std::string::npos) << entry.path();
}

TEST(AutomationProcess, AStopSignalEndsTheGamePromptlyAndKeepsItsProgress) {
  TempDir dir;
  struct Case {
    const char* name;
    int signal;
    json request;  // a long request in progress at the signal, if any
    const char* scene;
  };
  // The rounds share one folder, so each stores a new amount: 200, 300, then 400. A value left by
  // an earlier round could not pass for this one.
  int cash = 100;
  for (const Case& c : {Case{"SIGTERM waiting for input", SIGTERM, nullptr, "Menu"},
                        // Ten minutes of play with physics take far longer than the test waits.
                        Case{"SIGINT while advancing", SIGINT, {{"cmd", "advance"}, {"seconds", 600}}, "GamePlay"},
                        Case{"SIGTERM while waiting", SIGTERM, {{"cmd", "wait"}, {"log", "never logged"}, {"timeout", 600}}, "Menu"}}) {
    SCOPED_TRACE(c.name);
    GameProcess game({"--headless", "--automation", "--data-dir", dir.path(), "--scene", c.scene});
    cash += 100;
    ASSERT_EQ(game.Send({{"cmd", "prefs.set"}, {"key", "VudozUdopAvailCash"}, {"int", cash}})["ok"], true);
    // With a null request the game is idle, waiting for its next line, when the signal comes.
    if (!c.request.is_null()) {
      // Write does not wait for an answer as Send does, since the request is meant to be
      // unfinished. The pause gives the game time to begin it.
      ASSERT_TRUE(game.Write(c.request.dump()));
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    auto signalled = std::chrono::steady_clock::now();
    game.Signal(c.signal);
    // Status 0 means that the game caught the signal and ended in its normal way. A process killed
    // by it would not report that.
    EXPECT_EQ(game.Wait(10), 0);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - signalled).count(), 5.0);

    // No request asked for the amount to be saved, so finding it in a new game shows that stopping
    // kept it.
    GameProcess next({"--headless", "--automation", "--data-dir", dir.path()});
    EXPECT_EQ(next.Send({{"cmd", "prefs.get"}, {"key", "VudozUdopAvailCash"}})["value"], cash);
    next.Send({{"cmd", "quit"}});
    EXPECT_EQ(next.Wait(), 0);
  }
}

}  // namespace

namespace {

TEST(AutomationProcess, AnalyticsEventsAreAnsweredInOrderAndKeptInTheDataFolder) {
  TempDir dir;
  GameProcess game({"--headless", "--automation", "--data-dir", dir.path(), "--scene", "GamePlay"});
  game.Send({{"cmd", "prefs.set"}, {"key", "VudozUdopAvailCash"}, {"int", 5000}});
  // Takes the cursor before the purchase, so events from starting the scene are left out of the
  // answer.
  std::size_t before = game.Send({{"cmd", "events"}, {"since", 0}})["next"];
  game.Send({{"cmd", "set"}, {"target", "PurchaseChecr.vname"}, {"value", "C4"}});
  ASSERT_EQ(game.Send({{"cmd", "call"}, {"target", "PurchaseChecr.OnBuyClick"}})["ok"], true);
  // A purchase asks first: the script answers the question as a player would.
  ASSERT_EQ(game.Send({{"cmd", "click"}, {"name", "ConfirmBuy"}})["ok"], true);
  json events = game.Send({{"cmd", "events"}, {"since", before}});
  ASSERT_EQ(events["events"].size(), 1u) << events;
  EXPECT_EQ(events["events"][0]["id"], "SelecrVehicle:UnlockedC4");
  game.Send({{"cmd", "quit"}});
  ASSERT_EQ(game.Wait(), 0);
  // Read after the game has exited, so the log is complete. Earlier events may come first, and
  // only the last line is compared.
  std::ifstream log(dir.path() + "/analytics.log");
  std::string line, last;
  while (std::getline(log, line)) last = line;
  // Tabs separate the fields, and the one between the kind and the id is empty for this event.
  EXPECT_EQ(last, "design\t\tSelecrVehicle:UnlockedC4");
}

}  // namespace
