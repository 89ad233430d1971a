/*
 * Drives the engine frame by frame and checks when it calls components, timers, routines and scene
 * changes. Most tests attach recording components, which append to one shared list of calls or
 * count their updates, then run frames with Step or seconds with Advance and compare the list with
 * the expected order. The fixture resets the engine, a single global object, and empties the list
 * before each test, so nothing carries over. Objects and loads don't change at once: destruction
 * and scene changes wait for the end of a frame, so a test has to step before it looks for their
 * effect.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/scene.h"
#include "platform/core/scene_manager.h"
#include "platform/core/time.h"

namespace {

// Shared by Recorder and UpdateLog and read by the tests; the order of its entries is what gets
// compared.
std::vector<std::string> calls;

// Records every lifecycle call as "<object>.<call>".
class Recorder : public Component {
 public:
  // Points to the Recorder that woke last. As a Ref it becomes empty when that component is
  // destroyed, which the tests use to see that an object is really gone.
  static inline Ref<Recorder> inst;
  int updates = 0;
  int fixedUpdates = 0;
  void Awake() override { inst = this; calls.push_back(name() + ".Awake"); }
  void OnEnable() override { calls.push_back(name() + ".OnEnable"); }
  void Start() override { calls.push_back(name() + ".Start"); }
  // The per-frame calls are only counted, not listed, so that calls.back() still names the last
  // lifecycle call after many frames.
  void FixedUpdate() override { ++fixedUpdates; }
  void Update() override { ++updates; }
  void OnDisable() override { calls.push_back(name() + ".OnDisable"); }
  void OnDestroy() override { calls.push_back(name() + ".OnDestroy"); }
  void Ping() { calls.push_back(name() + ".Ping"); }
};

// Runs before main, so that Invoke("Ping", ...) can find the method by its name. The bool is there
// only to give the registration a place to run.
const bool registered = [] {
  Registry::Class<Recorder>("Recorder").Op("Ping", &Recorder::Ping);
  return true;
}();

class EngineTest : public ::testing::Test {
 protected:
  // The reset comes before the clear, because destroying leftover objects can still add OnDisable
  // and OnDestroy entries to the list.
  void SetUp() override {
    Engine::Get().Reset();
    Log::SetEcho(false);
    calls.clear();
  }
  void TearDown() override { Engine::Get().Reset(); }
  Engine& engine = Engine::Get();
};

TEST_F(EngineTest, SceneObjectsWakeInOrderAndInactiveOnesWaitForActivation) {
  SceneManager::Register("A", 0, [](Scene&) {
    GameObject::Create("one")->AddComponent<Recorder>();
    GameObject* hidden = GameObject::Create("hidden");
    hidden->AddComponent<Recorder>();
    // While a scene is being built its components haven't woken yet, so switching this object off
    // here is early enough to hold back its Awake.
    hidden->SetActive(false);
    GameObject::Create("two")->AddComponent<Recorder>();
  });
  SceneManager::LoadScene("A");
  EXPECT_TRUE(calls.empty()) << "a load takes effect at the end of the frame";
  // This frame ends with the load: the active objects get Awake and OnEnable then, while Start
  // waits for the following frame.
  engine.Step(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"one.Awake", "one.OnEnable", "two.Awake", "two.OnEnable"}));
  engine.Step(1);
  EXPECT_EQ(calls.back(), "two.Start");

  calls.clear();
  GameObject* hidden = GameObject::FindAllByName("hidden").front();
  EXPECT_EQ(GameObject::Find("hidden"), nullptr) << "Find sees active objects only";
  // Outside a scene builder, switching an object on wakes it before SetActive returns; only Start
  // is left for the next frame.
  hidden->SetActive(true);
  EXPECT_EQ(calls, (std::vector<std::string>{"hidden.Awake", "hidden.OnEnable"}));
  engine.Step(1);
  EXPECT_EQ(calls.back(), "hidden.Start");
  hidden->SetActive(false);
  EXPECT_EQ(calls.back(), "hidden.OnDisable");
  int updates = hidden->GetComponent<Recorder>()->updates;
  engine.Step(5);
  EXPECT_EQ(hidden->GetComponent<Recorder>()->updates, updates) << "inactive objects get no Update";
}

TEST_F(EngineTest, DeactivatingAParentDisablesChildrenThatWereActive) {
  GameObject* parent = GameObject::Create("parent");
  GameObject* child = GameObject::Create("child", parent);
  GameObject* off = GameObject::Create("off", parent);
  off->SetActive(false);
  child->AddComponent<Recorder>();
  off->AddComponent<Recorder>();
  // Outside a builder AddComponent wakes the active child at once, so those entries are dropped
  // before the part under test.
  calls.clear();
  parent->SetActive(false);
  // "off" had been switched off by itself and was never enabled, so it has nothing to disable.
  EXPECT_EQ(calls, (std::vector<std::string>{"child.OnDisable"}));
  // activeSelf is the object's own switch, activeInHierarchy also needs every parent to be on. The
  // child keeps its own switch, which is why it comes back with its parent and "off" doesn't.
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_TRUE(child->activeSelf());
  parent->SetActive(true);
  EXPECT_EQ(calls.back(), "child.OnEnable");
  EXPECT_FALSE(off->activeInHierarchy());
}

// Logs its Update as its object's name and runs `onUpdate` (once) if given.
class UpdateLog : public Component {
 public:
  std::function<void()> onUpdate;
  void Update() override {
    calls.push_back(name());
    // The callback is moved out and the field emptied before the call, so it runs once, and a new
    // callback set from inside it would not be wiped afterwards.
    if (auto fn = std::move(onUpdate)) onUpdate = nullptr, fn();
  }
};

TEST_F(EngineTest, ComponentsSwitchedBackOnUpdateInTheOrderTheyWereAdded) {
  UpdateLog* first = GameObject::Create("first")->AddComponent<UpdateLog>();
  UpdateLog* second = GameObject::Create("second")->AddComponent<UpdateLog>();
  UpdateLog* third = GameObject::Create("third")->AddComponent<UpdateLog>();
  engine.Step(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "third"}));

  // Off for whole frames, then back on.
  second->SetEnabled(false);
  // Two ways of switching off are covered: "second" by its own enabled flag, "third" through its
  // object.
  third->gameObject->SetActive(false);
  calls.clear();
  engine.Step(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "first"}));

  // Switched on during the pass: "third" comes after "first", which switches it on, so it runs
  // in that pass; "second" comes before "third", which switches it on, so it waits a frame.
  first->onUpdate = [&] { third->gameObject->SetActive(true); };
  third->onUpdate = [&] { second->SetEnabled(true); };
  calls.clear();
  engine.Step(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "third"}));
  calls.clear();
  engine.Step(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "third"}));

  // Off and on again within one pass, ahead of the pass: it still runs in its place.
  first->onUpdate = [&] {
    // The change is made while "first" updates, before the pass reaches "second". It must neither
    // lose its place nor run twice.
    second->SetEnabled(false);
    second->SetEnabled(true);
  };
  calls.clear();
  engine.Step(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "third"}));
}

TEST_F(EngineTest, FixedStepsFollowTheScaledClock) {
  auto* r = GameObject::Create("r")->AddComponent<Recorder>();
  // A hundred frames of 0.01 s make one second, and about 50 fixed updates in it mean one every
  // 0.02 s. The tolerance of one allows for rounding in the added-up time.
  engine.frameTime = 0.01;
  engine.Step(100);  // one second
  EXPECT_NEAR(r->fixedUpdates, 50, 1);
  EXPECT_NEAR(Time::time, 1.0, 1e-4);
  Time::timeScale = 0;
  int fixed = r->fixedUpdates, updates = r->updates;
  engine.Step(10);
  EXPECT_EQ(r->fixedUpdates, fixed);
  EXPECT_EQ(r->updates, updates + 10) << "Update still runs while time stands still";
  EXPECT_NEAR(Time::time, 1.0, 1e-4);
  // The ten frames at scale zero add 0.1 s of unscaled time to the first second, while the scaled
  // clock stays at 1.0.
  EXPECT_NEAR(Time::unscaledTime, 1.1, 1e-4);
}

TEST_F(EngineTest, DestructionWaitsForTheEndOfTheFrameAndClearsRefs) {
  GameObject* obj = GameObject::Create("gone");
  GameObject::Create("kid", obj)->AddComponent<Recorder>();
  Ref<GameObject> ref = obj;
  // The kid woke inside AddComponent, so inst already points to it without a frame having run.
  Ref<Recorder> kid = Recorder::inst;
  ASSERT_TRUE(kid);
  GameObject::Destroy(obj);
  EXPECT_TRUE(ref) << "still there until the frame ends";
  engine.Step(1);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(kid);
  EXPECT_FALSE(Recorder::inst);
  EXPECT_EQ(calls.back(), "kid.OnDestroy");

  GameObject* later = GameObject::Create("later");
  Ref<GameObject> laterRef = later;
  GameObject::Destroy(later, 0.5f);
  // 0.4 s is short of the 0.5 s delay; the next 0.2 s makes 0.6 and passes it.
  engine.Advance(0.4);
  EXPECT_TRUE(laterRef);
  engine.Advance(0.2);
  EXPECT_FALSE(laterRef);
}

TEST_F(EngineTest, TimedCallsRunOnTheScaledClockAndEndWithTheirObject) {
  auto* r = GameObject::Create("r")->AddComponent<Recorder>();
  r->Invoke("Ping", 1.0f);
  int lambdaCalls = 0;
  // With a function given, the name needs no registration and only labels the call.
  r->Invoke("Count", 0.5f, [&] { ++lambdaCalls; });
  EXPECT_TRUE(r->IsInvoking("Ping"));
  engine.Advance(0.9);
  EXPECT_EQ(lambdaCalls, 1);
  EXPECT_NE(calls.back(), "r.Ping");
  Time::timeScale = 0;
  engine.Advance(1.0);
  EXPECT_NE(calls.back(), "r.Ping") << "a stopped clock holds timed calls";
  Time::timeScale = 1;
  // The scaled clock stood at 0.9 throughout the stopped second, so this brings it to 1.1, past
  // the 1.0 that Ping waits for.
  engine.Advance(0.2);
  EXPECT_EQ(calls.back(), "r.Ping");
  EXPECT_FALSE(r->IsInvoking("Ping"));

  r->Invoke("Ping", 0.1f);
  r->CancelInvoke("Ping");
  calls.clear();
  engine.Advance(0.5);
  EXPECT_TRUE(calls.empty());

  int repeats = 0;
  r->InvokeRepeating("Tick", 0.0f, 0.25f, [&] { ++repeats; });
  engine.Advance(1.0);
  // Calls are due at 0, 0.25, 0.5 and 0.75 s, and perhaps one more right at 1.0, hence the
  // tolerance.
  EXPECT_NEAR(repeats, 4, 1);
  GameObject::Destroy(r->gameObject);
  // The object lives to the end of this frame and may still tick in it, so the count is taken only
  // afterwards.
  engine.Step(1);
  int after = repeats;
  engine.Advance(1.0);
  EXPECT_EQ(repeats, after);
}

// Notes each point it gets past, so the last entry tells which wait it is held at. The list is
// taken by reference and must outlive the routine.
Routine Waits(std::vector<std::string>& log) {
  log.push_back("start");
  co_await WaitForNextFrame();
  log.push_back("next frame");
  co_await WaitForSeconds(1.0f);
  log.push_back("1s scaled");
  co_await WaitForSecondsRealtime(0.5f);
  log.push_back("0.5s real");
  co_await WaitForEndOfFrame();
  log.push_back("end of frame");
}

Routine Inner(std::vector<std::string>& log) {
  co_await WaitForSeconds(0.2f);
  log.push_back("inner done");
}

// Waiting on another routine resumes this one only when that one has finished, which fixes the
// order of the two entries.
Routine Outer(std::vector<std::string>& log) {
  co_await Inner(log);
  log.push_back("outer done");
}

TEST_F(EngineTest, RoutinesWaitOnEachClock) {
  auto* r = GameObject::Create("r")->AddComponent<Recorder>();
  std::vector<std::string> log;
  r->StartCoroutine(Waits(log));
  EXPECT_EQ(log, (std::vector<std::string>{"start"})) << "runs at once up to its first wait";
  engine.Step(1);
  EXPECT_EQ(log.back(), "next frame");
  Time::timeScale = 0;
  engine.Advance(2.0);
  EXPECT_EQ(log.back(), "next frame") << "scaled waits stop with the clock";
  Time::timeScale = 1;
  engine.Advance(1.0);
  EXPECT_EQ(log.back(), "1s scaled");
  Time::timeScale = 0;
  // 0.55 s is past the half second of real time even with the scaled clock stopped, and the
  // end-of-frame wait that follows is over within the same call.
  engine.Advance(0.55);
  EXPECT_EQ(log.back(), "end of frame") << "real-time waits go on";

  log.clear();
  Time::timeScale = 1;
  r->StartCoroutine(Outer(log));
  engine.Advance(0.3);
  EXPECT_EQ(log, (std::vector<std::string>{"inner done", "outer done"}));
}

TEST_F(EngineTest, RoutinesEndWithTheirObjectOrWhenStopped) {
  GameObject* obj = GameObject::Create("r");
  auto* r = obj->AddComponent<Recorder>();
  std::vector<std::string> log;
  r->StartCoroutine(Waits(log));
  // Switching the object straight back on doesn't revive the routine: it was ended, not paused.
  obj->SetActive(false);
  obj->SetActive(true);
  engine.Advance(3.0);
  EXPECT_EQ(log, (std::vector<std::string>{"start"})) << "deactivation stops routines";

  log.clear();
  RoutineId id = r->StartCoroutine(Waits(log));
  r->StopCoroutine(id);
  engine.Advance(3.0);
  // The one entry is "start", written inside StartCoroutine before there was an id to stop.
  EXPECT_EQ(log.size(), 1u);

  log.clear();
  r->StartCoroutine(Waits(log));
  GameObject::Destroy(obj);
  engine.Advance(3.0);
  // The object lives to the end of the frame, so the routine still sees that frame.
  EXPECT_EQ(log, (std::vector<std::string>{"start", "next frame"}));
}

TEST_F(EngineTest, SceneLoadsReplaceTheSceneButKeepKeptObjects) {
  SceneManager::Register("A", 0, [](Scene&) {
    GameObject* keep = GameObject::Create("keeper");
    keep->AddComponent<Recorder>();
    GameObject::DontDestroyOnLoad(keep);
    GameObject::Create("a-only");
  });
  SceneManager::Register("B", 1, [](Scene&) { GameObject::Create("b-only"); });
  std::vector<std::string> events;
  SceneManager::AddSceneLoaded([&](Scene& s) { events.push_back("loaded " + s.name()); });
  SceneManager::AddSceneUnloaded([&](Scene& s) { events.push_back("unloaded " + s.name()); });

  // The number is the second argument given to Register, so this loads "A".
  SceneManager::LoadScene(0);
  engine.Step(1);
  Ref<GameObject> aOnly = GameObject::Find("a-only");
  SceneManager::LoadScene("B");
  engine.Step(1);
  EXPECT_EQ(SceneManager::ActiveSceneName(), "B");
  EXPECT_FALSE(aOnly);
  EXPECT_NE(GameObject::Find("keeper"), nullptr);
  EXPECT_NE(GameObject::Find("b-only"), nullptr);
  EXPECT_EQ(SceneManager::History(), (std::vector<std::string>{"A", "B"}));
  // The old scene is reported unloaded before the new one is reported loaded; the first load has
  // no scene to unload.
  EXPECT_EQ(events, (std::vector<std::string>{"loaded A", "unloaded A", "loaded B"}));

  // An unknown name is logged and leaves the active scene as it was.
  SceneManager::LoadScene("Nowhere");
  engine.Step(1);
  EXPECT_EQ(SceneManager::ActiveSceneName(), "B");
  EXPECT_TRUE(Log::Contains("Nowhere"));
}

TEST_F(EngineTest, HeldBackAsyncLoadKeepsTheCurrentSceneRunningUntilReleased) {
  SceneManager::Register("A", 0, [](Scene&) { GameObject::Create("a")->AddComponent<Recorder>(); });
  SceneManager::Register("B", 1, [](Scene&) {});
  SceneManager::LoadScene("A");
  engine.Step(2);
  auto op = SceneManager::LoadSceneAsync("B");
  ASSERT_NE(op, nullptr);
  // Set before any frame runs, since the load would otherwise go through at the end of the next
  // one. Held back, it stops at 0.9 while scene A keeps getting its updates.
  op->allowSceneActivation = false;
  engine.Step(30);
  EXPECT_FLOAT_EQ(op->progress, 0.9f);
  EXPECT_FALSE(op->isDone);
  EXPECT_EQ(SceneManager::ActiveSceneName(), "A");
  EXPECT_GT(Recorder::inst->updates, 25);
  op->allowSceneActivation = true;
  engine.Step(1);
  EXPECT_TRUE(op->isDone);
  EXPECT_FLOAT_EQ(op->progress, 1.0f);
  EXPECT_EQ(SceneManager::ActiveSceneName(), "B");
  EXPECT_FALSE(Recorder::inst);
  EXPECT_EQ(SceneManager::LoadSceneAsync("Nowhere"), nullptr);
}

TEST_F(EngineTest, TransformsComposeThroughTheHierarchy) {
  GameObject* parent = GameObject::Create("p");
  parent->transform.localPosition = {10, 0, 0};
  parent->transform.SetLocalEulerAngles({0, 90, 0});
  GameObject* child = GameObject::Create("c", parent);
  child->transform.localPosition = {0, 0, 1};
  Vector3 p = child->transform.position();
  // A quarter turn about y carries the child's offset (0, 0, 1) to (1, 0, 0), and the parent's 10
  // makes 11.
  EXPECT_NEAR(p.x, 11, 1e-4);
  EXPECT_NEAR(p.z, 0, 1e-4);
  child->transform.SetPosition({0, 5, 0});
  EXPECT_NEAR(child->transform.position().y, 5, 1e-4);
  child->transform.SetParent(nullptr);
  EXPECT_NEAR(child->transform.position().y, 5, 1e-4) << "world position stays";
  // The child had no turn of its own, so the 90 degrees it inherited must have been written into
  // its local rotation when it was detached.
  EXPECT_NEAR(child->transform.eulerAngles().y, 90, 1e-3);
  EXPECT_EQ(parent->transform.Find("c"), nullptr);
  Vector3 e = Quaternion::Euler(30, 45, 10).eulerAngles();
  EXPECT_NEAR(e.x, 30, 1e-3);
  EXPECT_NEAR(e.y, 45, 1e-3);
  EXPECT_NEAR(e.z, 10, 1e-3);
}

TEST_F(EngineTest, AScriptThatThrowsIsLoggedAndTheFrameGoesOn) {
  struct Thrower : Component {
    void Update() override { throw std::runtime_error("boom"); }
  };
  // Created before the good one so that it updates first; an exception that got out of the pass
  // would keep "good" from being updated.
  GameObject::Create("bad")->AddComponent<Thrower>();
  auto* r = GameObject::Create("good")->AddComponent<Recorder>();
  engine.Step(3);
  EXPECT_EQ(r->updates, 3);
  EXPECT_TRUE(Log::Contains("boom"));
}

}  // namespace
