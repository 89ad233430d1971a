// Reached pages at the four sinks, and the sinks' outbox against the collector.
#include "services/analytics_handler_velmora.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
#include "platform/sdk/analytics_queue.h"
#include "platform/sdk/facebook/facebook_sdk.h"
#include "platform/sdk/game_analytics/analytics_events.h"
#include "platform/storage/data_folder.h"
#include "services/crashlytics_handler_velmora.h"
#include "services/engine_analytics_handler_velmora.h"
#include "services/facebook_handler_velmora.h"
#include "services/game_analytics_handler_velmora.h"
#include "services/services_test_bed.h"
#include "services_server.h"
#include "support/game_process.h"

namespace {

// Sends reached pages through the handler and reads back what each of the four sinks recorded,
// first in the in-memory event log and then, for the outbox, in the data folder and the server's
// collector. The fixture builds one object with the handler and its four sink components, steps
// two frames so they are running, and clears the log so that each test reads from index 0.
// Facebook is left uninitialized, so a test that wants its events calls Initialize first. The
// queue's folder and collector are process-wide and are therefore reset both before and after each
// test.
class AnalyticsHandlerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Get().Reset();
    Log::SetEcho(false);
    FacebookSdk::Reset();
    AnalyticsQueue::ForgetAll();
    AnalyticsQueue::SetFolder("");
    AnalyticsQueue::SetCollector("");
    SceneManager::Register("Services", 0, [](Scene&) {
      GameObject* g = GameObject::Create("PluginManager");
      g->AddComponent<AnalyticsHandler_Velmora>();
      g->AddComponent<CrashlyticsHandler_Velmora>();
      g->AddComponent<FacebookHandler_Velmora>();
      g->AddComponent<EngineAnalyticsHandler_Velmora>();
      g->AddComponent<GameAnalytics_Handler_Velmora>();
    });
    SceneManager::LoadScene("Services");
    Engine::Get().Step(2);
    // Comes after the two frames, so anything recorded while the components start is not counted
    // by a test.
    AnalyticsEvents::Clear();
  }
  void TearDown() override {
    Engine::Get().Reset();
    FacebookSdk::Reset();
    AnalyticsQueue::ForgetAll();
    AnalyticsQueue::SetFolder("");
    AnalyticsQueue::SetCollector("");
  }
  // Flattens each event to its sink and name with a space between, in the order recorded, so one
  // comparison checks both the routing and the order.
  static std::vector<std::string> SinksAndNames() {
    std::vector<std::string> out;
    for (const Value& e : AnalyticsEvents::Since(0)) out.push_back(e["sdk"].AsString() + " " + e["name"].AsString());
    return out;
  }
  static AnalyticsHandler_Velmora& Handler() { return *AnalyticsHandler_Velmora::Instance; }
};

TEST_F(AnalyticsHandlerTest, APageReachesTheFourSinksInOrder) {
  FacebookHandler_Velmora::Instance->Initialize();
  Handler().SetReachedPage(Page::Level_Failed);
  EXPECT_EQ(SinksAndNames(), (std::vector<std::string>{"Crashlytics Level_Failed", "Facebook Level_Failed",
                                                        "EngineAnalytics Level_Failed", "GameAnalytics Level_Failed"}));
  // The indices below follow the order just checked: 0 Crashlytics, 1 Facebook, 2 EngineAnalytics,
  // 3 GameAnalytics.
  auto e = AnalyticsEvents::Since(0);
  ASSERT_EQ(e.size(), 4u);
  EXPECT_EQ(e[0]["attributes"]["reached"].AsString(), "reached") << "one placeholder attribute, key and value alike";
  EXPECT_EQ(e[0]["attributes"].AsRecord().size(), 1u);
  EXPECT_DOUBLE_EQ(e[1]["valueToSum"].AsDouble(), 1.0);
  EXPECT_TRUE(e[1]["parameters"].AsRecord().empty());
  EXPECT_TRUE(e[2]["parameters"].AsRecord().empty());
  EXPECT_EQ(e[3]["kind"].AsString(), "design");
  // Without a level the design event has no value at all, which differs from a value of 0.
  EXPECT_TRUE(e[3]["value"].IsNull());
  // The page is back to None once the call returns, so it does not linger into the next one.
  EXPECT_EQ(Handler().ReachedPage, Page::None);
}

TEST_F(AnalyticsHandlerTest, ANameWithALevelCarriesItToEverySink) {
  FacebookHandler_Velmora::Instance->Initialize();
  Handler().SetReachedPage("Star_Rating", 3);
  auto e = AnalyticsEvents::Since(0);
  ASSERT_EQ(e.size(), 4u);
  // The same level 3 takes a different type at each sink: the text "3" here, an integer for
  // Facebook and EngineAnalytics, and a floating-point value for GameAnalytics. The event's name
  // doubles as the parameter key.
  EXPECT_EQ(e[0]["attributes"]["Star_Rating"].AsString(), "3");
  EXPECT_TRUE(e[1]["parameters"]["Star_Rating"].IsInt());
  EXPECT_EQ(e[1]["parameters"]["Star_Rating"].AsInt(), 3);
  EXPECT_EQ(e[2]["parameters"]["Star_Rating"].AsInt(), 3);
  EXPECT_EQ(e[3]["id"].AsString(), "Star_Rating");
  EXPECT_DOUBLE_EQ(e[3]["value"].AsDouble(), 3.0);
}

TEST_F(AnalyticsHandlerTest, AnEmptyNameIsRefusedByTheEngineSinkOnly) {
  FacebookHandler_Velmora::Instance->Initialize();
  Handler().SetReachedPage("");
  // The trailing spaces come from joining the sink to an empty name. EngineAnalytics is the one
  // missing, and its refusal does not stop GameAnalytics after it.
  EXPECT_EQ(SinksAndNames(), (std::vector<std::string>{"Crashlytics ", "Facebook ", "GameAnalytics "}));
}

TEST_F(AnalyticsHandlerTest, FacebookDropsEventsUntilTheFacadeInitializesIt) {
  Handler().SetReachedPage(Page::Level_Completed, 4);
  EXPECT_EQ(SinksAndNames(), (std::vector<std::string>{"Crashlytics Level_Completed", "EngineAnalytics Level_Completed",
                                                        "GameAnalytics Level_Completed"}));
  FacebookHandler_Velmora::Instance->Initialize();
  // Leaves only the next call's events in the log, so index 1 is Facebook's place between
  // Crashlytics and EngineAnalytics.
  AnalyticsEvents::Clear();
  Handler().SetReachedPage("Revive_Clicked");
  EXPECT_EQ(SinksAndNames()[1], "Facebook Revive_Clicked");
}

TEST_F(AnalyticsHandlerTest, TheOutboxKeepsEventsInTheDataFolderUntilTheCollectorTookThem) {
  TempDir data;
  AnalyticsQueue::SetFolder(data.path());
  FacebookHandler_Velmora::Instance->Initialize();
  for (int level = 1; level <= 150; ++level) Handler().SetReachedPage(Page::Level_Completed, level);
  // Read while the queue is still alive and no collector is set: one line per event is already on
  // disk, 150 for levels 1 to 150.
  std::ifstream file(data.path() + "/analytics/GameAnalytics.jsonl");
  int lines = 0;
  for (std::string line; std::getline(file, line);) ++lines;
  EXPECT_EQ(lines, 150);

  // A new process finds them in the file and sends them in batches.
  AnalyticsQueue::ForgetAll();
  ServicesServer server({JEXARO_SOURCE_DIR "/tools/data", std::nullopt});
  ASSERT_TRUE(server.Start());
  // Set only now, so nothing could be uploaded while the file's lines were being counted.
  Handler().CollectorURL = server.BaseURL() + "/analytics/collect";
  ASSERT_TRUE(ServicesTestBed::RunUntil([] {
    // Every sink has its own queue, and the wait ends only when none has an event pending; the
    // counts below rely on that.
    for (const std::string& sink : AnalyticsQueue::Sinks())
      if (AnalyticsQueue::For(sink).Pending()) return false;
    return true;
  }));
  auto stored = server.collector().Events("GameAnalytics");
  ASSERT_EQ(stored.size(), 150u);
  EXPECT_EQ(stored[0].name, "Level_Completed");
  // The last stored event carries level 150, so the order survives both the file and the batches.
  EXPECT_NE(stored[149].json.find("150"), std::string::npos);
  EXPECT_EQ(server.collector().Events("EngineAnalytics").size(), 150u);
  EXPECT_EQ(server.collector().Events("Facebook").size(), 150u);
  std::ifstream emptied(data.path() + "/analytics/GameAnalytics.jsonl");
  // Peeking gives end of file when no byte is left, so delivered events are no longer kept for
  // another start.
  EXPECT_EQ(emptied.peek(), std::ifstream::traits_type::eof());
}

}  // namespace
