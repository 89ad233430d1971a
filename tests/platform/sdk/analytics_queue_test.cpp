// The analytics outbox against a collector that takes, refuses or holds its batches, and at its
// cap of events.
#include "platform/sdk/analytics_queue.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>

#include "platform/core/log.h"
#include "platform/json/json.h"
#include "platform/storage/data_folder.h"
#include "support/game_process.h"
#include "support/log_watch.h"

namespace {

// A collector on a loopback port: answers every batch with `status`, or holds it until released.
class Collector {
 public:
  Collector() {
    server_.Post("/analytics/collect", [this](const httplib::Request& req, httplib::Response& res) {
      std::unique_lock<std::mutex> lock(mu_);
      bodies_.push_back(req.body);
      released_.wait(lock, [this] { return !hold_ || stopping_; });
      res.status = status_;
      res.set_header("Connection", "close");
      res.set_content(status_ == 200 ? "{}" : "the batch is not one", "text/plain");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~Collector() {
    {
      std::lock_guard<std::mutex> lock(mu_);
      stopping_ = true;
    }
    released_.notify_all();
    server_.stop();
    thread_.join();
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/analytics/collect"; }
  void Answer(int status, bool hold = false) {
    {
      std::lock_guard<std::mutex> lock(mu_);
      status_ = status;
      hold_ = hold;
    }
    released_.notify_all();
  }
  // The event names of each batch received so far.
  std::vector<std::vector<std::string>> Batches() {
    std::lock_guard<std::mutex> lock(mu_);
    std::vector<std::vector<std::string>> out;
    for (const std::string& body : bodies_) {
      Value v;
      std::string error;
      std::vector<std::string> names;
      if (Json::Parse(body, v, error))
        for (const Value& e : v["events"].AsList()) names.push_back(e["name"].AsString());
      out.push_back(names);
    }
    return out;
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  std::mutex mu_;
  std::condition_variable released_;
  std::vector<std::string> bodies_;
  int status_ = 200;
  bool hold_ = false, stopping_ = false;
  int port_ = 0;
};

std::string EventLine(int n) { return R"({"name":"e)" + std::to_string(n) + R"(","sdk":"GameAnalytics"})"; }

class AnalyticsQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    previousFolder_ = DataFolder::Path();
    DataFolder::Set(data.path());
    AnalyticsQueue::ForgetAll();
    AnalyticsQueue::SetCollector("");
    AnalyticsQueue::SetFolder(data.path());
    logs.Start();
  }
  void TearDown() override {
    logs.Check();
    AnalyticsQueue::ForgetAll();
    AnalyticsQueue::SetCollector("");
    AnalyticsQueue::SetFolder("");
    DataFolder::Set(previousFolder_);
  }
  // Events e<from>..e<to> left in the outbox file by an earlier run.
  void EarlierRunLeft(int from, int to) {
    std::filesystem::create_directories(data.path() + "/analytics");
    std::ofstream out(File());
    for (int n = from; n <= to; ++n) out << EventLine(n) << '\n';
  }
  std::string File() const { return data.path() + "/analytics/GameAnalytics.jsonl"; }
  std::vector<std::string> FileNames() const {
    std::vector<std::string> names;
    std::ifstream in(File());
    for (std::string line; std::getline(in, line);) {
      Value v;
      std::string error;
      names.push_back(Json::Parse(line, v, error) ? v["name"].AsString() : "<torn>");
    }
    return names;
  }
  static AnalyticsQueue& Queue() { return AnalyticsQueue::For("GameAnalytics"); }
  // Pumps the outbox, as the frames do, until `done` or 10 s.
  static bool PumpUntil(const std::function<bool()>& done) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
      if (done()) return true;
      AnalyticsQueue::PumpAll();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
  }

  TempDir data;
  LogWatch logs;
  std::string previousFolder_;
};

TEST_F(AnalyticsQueueTest, ABatchTheCollectorRefusesIsDroppedAndNeverSentAgain) {
  logs.Expect("the collector refused a batch of 100");
  EarlierRunLeft(1, 100);
  Collector collector;
  collector.Answer(400);
  AnalyticsQueue::SetCollector(collector.url());
  ASSERT_TRUE(PumpUntil([&] { return Queue().Pending() == 0; })) << Queue().Pending() << " still queued";
  EXPECT_TRUE(FileNames().empty());
  EXPECT_TRUE(Log::Contains("the collector refused a batch of 100"));
  // The next batch carries only what came after.
  collector.Answer(200);
  Queue().Add("e101", {});
  ASSERT_TRUE(PumpUntil([&] { return collector.Batches().size() == 2 && Queue().Pending() == 0; }));
  auto batches = collector.Batches();
  EXPECT_EQ(batches[0].size(), 100u);
  EXPECT_EQ(batches[1], std::vector<std::string>{"e101"});
}

TEST_F(AnalyticsQueueTest, TheOutboxHoldsTenThousandEventsAndDropsTheOldestPastThem) {
  logs.Expect("queue full");
  // An earlier run left more than the cap: the newest ten thousand are kept.
  EarlierRunLeft(1, 10050);
  EXPECT_EQ(Queue().Pending(), 10000u);
  AnalyticsQueue::ForgetAll();
  EarlierRunLeft(1, 9999);
  Queue().Add("e10000", {});
  EXPECT_EQ(Queue().Pending(), 10000u);
  EXPECT_FALSE(Log::Contains("queue full")) << "the ten thousandth still fits";
  Queue().Add("e10001", {});
  EXPECT_EQ(Queue().Pending(), 10000u);
  EXPECT_TRUE(Log::Contains("queue full, the oldest event was dropped"));
  auto names = FileNames();
  ASSERT_EQ(names.size(), 10000u);
  EXPECT_EQ(names.front(), "e2");
  EXPECT_EQ(names.back(), "e10001");
}

// An event dropped at the cap while a batch is out was one of that batch: when the collector
// takes the batch, what leaves the outbox is what was sent, and nothing that was not.
TEST_F(AnalyticsQueueTest, AtTheCapWhileABatchIsOutOnlyWhatWasSentLeaves) {
  logs.Expect("queue full");
  EarlierRunLeft(1, 10000);
  Collector collector;
  collector.Answer(200, /*hold=*/true);
  AnalyticsQueue::SetCollector(collector.url());
  ASSERT_TRUE(PumpUntil([&] { return collector.Batches().size() == 1; }));
  Queue().Add("e10001", {});
  Queue().Add("e10002", {});
  collector.Answer(200);
  ASSERT_TRUE(PumpUntil([&] { return collector.Batches().size() == 2; }));
  auto batches = collector.Batches();
  ASSERT_EQ(batches[0].size(), 100u);
  EXPECT_EQ(batches[0].front(), "e1");
  EXPECT_EQ(batches[0].back(), "e100");
  ASSERT_FALSE(batches[1].empty());
  EXPECT_EQ(batches[1].front(), "e101") << "the first event the first batch did not carry";
}

}  // namespace
