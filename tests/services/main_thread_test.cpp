/*
 * Exercises a dispatcher that takes work from any thread and runs it on the engine's thread during
 * a frame. Work comes in two kinds, calls that carry a Value and plain functions; a tick runs the
 * calls first, then the functions, keeping the order within each kind. The fixture builds a scene
 * with one MainThread component, and the tests queue work and then step the engine to see what
 * ran. The queue is reached through static functions, so entries can be added before a component
 * exists, but starting one discards them.
 */
#include "services/main_thread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
#include "platform/core/time.h"

namespace {

class MainThreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Get().Reset();
    Log::SetEcho(false);
    SceneManager::Register("Services", 0, [](Scene&) { GameObject::Create("PluginManager")->AddComponent<MainThread>(); });
    SceneManager::LoadScene("Services");
    Engine::Get().Step(2);
  }
  void TearDown() override { Engine::Get().Reset(); }
};

TEST_F(MainThreadTest, CallsRunOnTheNextTickInQueueOrderCallsBeforeFunctions) {
  std::vector<std::string> ran;
  MainThread::Call([&] { ran.push_back("f1"); });
  MainThread::Call([&](const Value& v) { ran.push_back("c" + v.AsString()); }, Value("1"));
  MainThread::Call([&] { ran.push_back("f2"); });
  MainThread::Call([&](const Value& v) { ran.push_back("c" + std::to_string(v.AsInt())); }, Value(2));
  // Queuing must not run anything on the spot, even when the caller is already on the main thread.
  EXPECT_TRUE(ran.empty());
  Engine::Get().Step(1);
  EXPECT_EQ(ran, (std::vector<std::string>{"c1", "c2", "f1", "f2"}));
}

TEST_F(MainThreadTest, AFailingCallIsLoggedAndTheDispatcherKeepsRunning) {
  int after = 0;
  std::size_t logStart = Log::Count();
  MainThread::Call([] { throw std::runtime_error("the screen is gone"); });
  MainThread::Call([&] { ++after; });
  // Throws an int, which a handler for std::exception alone would let through, so the dispatcher
  // has to catch other types too.
  MainThread::Call([](const Value&) { throw 42; }, Value());
  Engine::Get().Step(1);
  EXPECT_EQ(after, 1);
  EXPECT_TRUE(Log::Contains("MainThread: a queued call failed: the screen is gone", logStart));
  MainThread::Call([&] { ++after; });
  Engine::Get().Step(1);
  EXPECT_EQ(after, 2);
}

TEST_F(MainThreadTest, ACallQueuedDuringTheDrainRunsInTheSameTick) {
  std::vector<int> ran;
  MainThread::Call([&] {
    ran.push_back(1);
    // Queued while the function list is being drained. It has to run in that same tick, so the
    // drain must cope with a list that grows under it and must not hold a lock that Call needs.
    MainThread::Call([&] { ran.push_back(2); });
  });
  Engine::Get().Step(1);
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

TEST_F(MainThreadTest, TheDispatcherRunsWhileTheGameIsPaused) {
  bool ran = false;
  Time::timeScale = 0;
  MainThread::Call([&] { ran = true; });
  Engine::Get().Step(1);
  EXPECT_TRUE(ran);
}

TEST_F(MainThreadTest, StartingTheComponentDropsWhatWasQueuedBefore) {
  bool ran = false;
  Engine::Get().Reset();
  // Queued between the Reset and the SetUp that creates a new component, so this entry predates
  // the component's start.
  MainThread::Call([&] { ran = true; });
  SetUp();
  Engine::Get().Step(3);
  EXPECT_FALSE(ran);
}

TEST_F(MainThreadTest, CallsQueuedFromOtherThreadsDuringADrainAreNeitherLostNorReordered) {
  constexpr int kThreads = 4, kPerThread = 500;
  std::vector<std::vector<int>> seen(kThreads);  // touched on the main thread only
  std::atomic<bool> go{false};
  std::atomic<int> queued{0};
  // The first entry holds the drain open until every producer has queued all of its entries.
  MainThread::Call([&](const Value&) {
    go = true;
    // The deadline keeps the test from hanging if the producers get stuck, for example when Call
    // blocks during a drain.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (queued < kThreads * kPerThread && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  }, Value());
  std::vector<std::thread> producers;
  for (int t = 0; t < kThreads; ++t)
    producers.emplace_back([&, t] {
      while (!go) std::this_thread::yield();
      for (int i = 0; i < kPerThread; ++i) {
        if (i % 2) MainThread::Call([&seen, t](const Value& v) { seen[t].push_back(static_cast<int>(v.AsInt())); }, Value(i));
        else MainThread::Call([&seen, t, i] { seen[t].push_back(i); });
        // Counted after the Call returns, so a total of 4 * 500 = 2000 means the entries are
        // already queued when the first one lets the drain go on.
        ++queued;
      }
    });
  Engine::Get().Step(1);  // one tick runs all of it
  for (auto& p : producers) p.join();

  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(seen[t].size(), static_cast<std::size_t>(kPerThread)) << "thread " << t;
    // Each list keeps its producer's order (calls hold the odd entries, functions the even).
    std::vector<int> odd, even;
    for (int v : seen[t]) (v % 2 ? odd : even).push_back(v);
    // Order is checked separately for odd and even numbers, because calls run before functions and
    // the merged list isn't sorted. Of 500 entries, 250 fall on each side.
    EXPECT_TRUE(std::is_sorted(odd.begin(), odd.end()));
    EXPECT_TRUE(std::is_sorted(even.begin(), even.end()));
    EXPECT_EQ(odd.size(), even.size());
  }
}

}  // namespace
