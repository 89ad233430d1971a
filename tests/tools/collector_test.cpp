// The services server's collector against garbage, floods and a browser.
#include "collector.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/http/http_client.h"
#include "services_server.h"
#include "support/game_process.h"

namespace {

// Polls every millisecond for at most ten seconds. On a time-out the request comes back
// unfinished, so it is the caller's check of the response that fails the test.
std::shared_ptr<HttpRequest> Finish(std::shared_ptr<HttpRequest> r) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!r->isDone() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return r;
}

// Pastes its arguments in without escaping, which lets a test send broken values. `events` is the
// inside of the array: JSON objects separated by commas, without the brackets.
std::string Batch(const std::string& sink, const std::string& installation, const std::string& events) {
  return R"({"sink":")" + sink + R"(","installation":")" + installation + R"(","events":[)" + events + "]}";
}

class CollectorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ServicesServer::Settings settings(JEXARO_SOURCE_DIR "/tools/data");
    settings.storePath = tmp.path() + "/collected.db";
    // Small enough for one batch to cross. The cap counts an installation's events over all sinks
    // together.
    settings.collectorLimits.maxEventsPerInstallation = 5;
    server = std::make_unique<ServicesServer>(settings);
    ASSERT_TRUE(server->Start());
  }
  std::shared_ptr<HttpRequest> Post(const std::string& path, const std::string& body) {
    return Finish(HttpClient::Post(server->BaseURL() + path, body, "application/json"));
  }
  // Declared before the server, so it is destroyed after it: the folder holding the store goes
  // only once the server is gone.
  TempDir tmp;
  std::unique_ptr<ServicesServer> server;
};

TEST_F(CollectorTest, GarbageIsRefusedWithAReasonAndGoodEventsStillLand) {
  ASSERT_EQ(Post("/analytics/collect", Batch("GameAnalytics", "a1", R"({"name":"LC:Play"})"))->responseCode(), 200);
  // The brackets balance, so this is well-formed JSON and can only be refused for its depth, not
  // its syntax.
  std::string deep = R"({"sink":"GameAnalytics","installation":"a1","events":[{"name":"x","v":)" + std::string(5000, '[') +
                     std::string(5000, ']') + "}]}";
  struct Case {
    std::string body;
    long status;
    std::string reason;
  } cases[] = {
      {"{not json", 400, "malformed JSON"},
      {deep, 400, "nested deeper than 16"},
      {Batch("Mixpanel", "a1", R"({"name":"x"})"), 404, "unknown sink Mixpanel"},
      {Batch("GameAnalytics", "../etc", R"({"name":"x"})"), 400, "installation"},
      {Batch("GameAnalytics", "a1", R"({"id":"no name"})"), 400, "an event without a name"},
      {Batch("GameAnalytics", "a1", R"({"name":")" + std::string(300 * 1024, 'x') + R"("})"), 413, "batch larger than 262144 bytes"},
  };
  // Each refusal must carry its own reason as well as its status, since several cases share 400.
  // None of them may store anything, which the count of one GameAnalytics event below confirms.
  for (const Case& c : cases) {
    auto r = Post("/analytics/collect", c.body);
    EXPECT_EQ(r->responseCode(), c.status) << c.reason;
    EXPECT_NE(r->text().find(c.reason), std::string::npos) << r->text();
  }
  // A flood from one installation stops at its cap; another installation is still heard.
  auto flood = Post("/analytics/collect", Batch("Facebook", "a1", R"({"name":"f"},{"name":"f"},{"name":"f"},{"name":"f"},{"name":"f"})"));
  // Five events alone would fit the cap, but a1 already holds one from GameAnalytics, and 1 + 5 =
  // 6 is over 5.
  EXPECT_EQ(flood->responseCode(), 429);
  EXPECT_NE(flood->text().find("cap of 5 events"), std::string::npos);
  // Passes only if the refused flood was dropped whole: 1 + 2 = 3 is within the cap, whereas
  // keeping the part of the flood that fitted would have left no room.
  EXPECT_EQ(Post("/analytics/collect", Batch("Facebook", "a1", R"({"name":"f"},{"name":"f"})"))->responseCode(), 200);
  EXPECT_EQ(Post("/analytics/collect", Batch("Facebook", "b2", R"({"name":"g"})"))->responseCode(), 200);

  auto ga = server->collector().Events("GameAnalytics");
  ASSERT_EQ(ga.size(), 1u);
  EXPECT_EQ(ga[0].name, "LC:Play");
  EXPECT_EQ(ga[0].installation, "a1");
  // Two from a1 and one from b2; the flood left none behind.
  EXPECT_EQ(server->collector().Events("Facebook").size(), 3u);
}

TEST_F(CollectorTest, TheAnalyticsPageCountsPerSinkAndEventAndEscapesWhatItShows) {
  Post("/analytics/collect", Batch("EngineAnalytics", "a1", R"({"name":"Level_Failed"},{"name":"Level_Failed"})"));
  Post("/analytics/collect", Batch("Crashlytics", "a1", R"({"name":"<script>alert(1)</script>"})"));
  auto page = Finish(HttpClient::Get(server->BaseURL() + "/analytics"));
  ASSERT_EQ(page->responseCode(), 200);
  EXPECT_NE(page->text().find("<td>EngineAnalytics</td><td>Level_Failed</td><td>2</td>"), std::string::npos) << page->text();
  // Searches the whole page, so this holds only while the page has no plain script tag of its own.
  EXPECT_EQ(page->text().find("<script>"), std::string::npos);
  EXPECT_NE(page->text().find("&lt;script&gt;"), std::string::npos);
}

TEST_F(CollectorTest, CrashReportsAndPushRegistrationsAreKeptPerInstallation) {
  EXPECT_EQ(Finish(HttpClient::Post(server->BaseURL() + "/crashes?installation=a1", "fatal signal SIGSEGV\n", "text/plain"))->responseCode(), 200);
  EXPECT_EQ(Finish(HttpClient::Post(server->BaseURL() + "/crashes", "no installation", "text/plain"))->responseCode(), 400);
  // Only the report that named its installation is kept, with its text unchanged down to the final
  // newline.
  EXPECT_EQ(server->collector().Crashes("a1"), std::vector<std::string>{"fatal signal SIGSEGV\n"});
  EXPECT_EQ(Post("/push/register", R"({"installation":"a1","appId":"app","model":"Desk 1"})")->responseCode(), 200);
  EXPECT_EQ(Post("/push/register", R"({"installation":"a1"})")->responseCode(), 400);
  // One line per registration, with installation, app id and model joined by tabs. The request
  // lacking the last two added nothing.
  EXPECT_EQ(server->collector().PushRegistrations(), std::vector<std::string>{"a1\tapp\tDesk 1"});
}

// Checks that counting and storing act as one step under parallel requests, and that the count
// comes from the stored events rather than from the memory of one server.
TEST(CollectorStoreTest, CapsHoldForBatchesArrivingTogetherAndAfterTheStoreIsOpenedAgain) {
  TempDir tmp;
  ServicesServer::Settings settings(JEXARO_SOURCE_DIR "/tools/data");
  settings.storePath = tmp.path() + "/collected.db";
  settings.collectorLimits.maxEventsPerInstallation = 50;
  const std::string three = R"({"name":"a"},{"name":"b"},{"name":"c"})";
  {
    // Lives only in this block, so it is destroyed before the second server opens the same store
    // file.
    ServicesServer server(settings);
    ASSERT_TRUE(server.Start());
    // 16 clients at once, 4 batches of 3 each, for one installation: 16 batches fit in 50.
    std::atomic<int> taken{0}, refused{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < 16; ++c)
      clients.emplace_back([&] {
        for (int i = 0; i < 4; ++i) {
          long status = Finish(HttpClient::Post(server.BaseURL() + "/analytics/collect", Batch("Facebook", "shared", three),
                                                "application/json"))->responseCode();
          // Any other status, such as one from a failed request, is counted in neither total and
          // so breaks the exact sums below.
          if (status == 200) ++taken;
          else if (status == 429) ++refused;
        }
      });
    for (auto& t : clients) t.join();
    // 16 × 3 = 48 events fit, and a seventeenth batch would make 51. Two clients passing the check
    // on the same old count would push this above 16.
    EXPECT_EQ(taken.load(), 16);
    // The rest of the 16 × 4 = 64 batches sent.
    EXPECT_EQ(refused.load(), 48);
    EXPECT_EQ(server.collector().Events("Facebook").size(), 48u);
  }
  // Opened again, the store still counts what the installation holds.
  ServicesServer again(settings);
  ASSERT_TRUE(again.Start());
  auto post = [&](const std::string& events) {
    return Finish(HttpClient::Post(again.BaseURL() + "/analytics/collect", Batch("Facebook", "shared", events), "application/json"));
  };
  // The 48 events from before still count: 48 + 3 = 51 is refused, 48 + 2 = 50 lands exactly on
  // the cap and is taken, and then even a single event is too many.
  EXPECT_EQ(post(three)->responseCode(), 429);
  EXPECT_EQ(post(R"({"name":"a"},{"name":"b"})")->responseCode(), 200);
  EXPECT_EQ(post(R"({"name":"a"})")->responseCode(), 429);
  EXPECT_EQ(again.collector().Events("Facebook").size(), 50u);
}

}  // namespace
