// Files the game keeps when the disk fills or a file-size limit is reached mid-write: the
// services record and the analytics outbox stay as they were, and the game runs on with a
// message instead of dying of SIGXFSZ. A torn last line of the outbox (a crash mid-append) takes
// nothing after it down with it.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/sdk/analytics_queue.h"
#include "services/game_data_handler.h"
#include "support/game_process.h"

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs `write` in a child process whose files may not grow past `limit` bytes, as on a disk
// that is full; answers the child's exit status (-1 when a signal ended it).
int WithFileSizeLimit(rlim_t limit, const std::function<void()>& write) {
  pid_t pid = fork();
  if (pid == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit r = {limit, limit};
    setrlimit(RLIMIT_FSIZE, &r);
    write();
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class FullDiskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Get().Reset();
    Log::SetEcho(false);
    AnalyticsQueue::ForgetAll();
  }
  void TearDown() override {
    AnalyticsQueue::ForgetAll();
    AnalyticsQueue::SetFolder("");
    Engine::Get().Reset();
  }
  TempDir dir;
};

TEST_F(FullDiskTest, TheServicesRecordIsKeptWholeWhenItCannotBeWrittenWhole) {
  std::string path = dir.path() + "/GameData.dat";
  const std::string kept = "{\"isRated\":true}";
  std::ofstream(path) << kept;
  GameDataHandler* handler = GameObject::Create("PluginManager")->AddComponent<GameDataHandler>();
  ::GameData record;
  record.isRated = false;
  // Room for four bytes of the record: the write fails only as the file is closed.
  EXPECT_EQ(WithFileSizeLimit(4, [&] { handler->SetLocalData(path, record); }), 0);
  EXPECT_EQ(ReadAll(path), kept) << "the record on disk is the last whole one";
  EXPECT_FALSE(std::filesystem::exists(path + ".part")) << "nothing half written is left beside it";

  handler->SetLocalData(path, record);
  EXPECT_EQ(ReadAll(path), "{\"isRated\":false}") << "with room it is written as before";
}

TEST_F(FullDiskTest, TheOutboxIsKeptAsItWasWhenItsRewriteCannotBeWrittenWhole) {
  std::filesystem::create_directories(dir.path() + "/analytics");
  std::string path = dir.path() + "/analytics/GameAnalytics.jsonl";
  // A crash mid-append left a torn last line: reading the outbox writes it again without it.
  const std::string kept = "{\"sdk\":\"GameAnalytics\",\"name\":\"One\"}\n{\"sdk\":\"GameAnalytics\",\"name\":\"Two\"}\n{\"sdk\":\"Game";
  std::ofstream(path) << kept;
  EXPECT_EQ(WithFileSizeLimit(8, [&] {
              AnalyticsQueue::SetFolder(dir.path());
              AnalyticsQueue::For("GameAnalytics").Pending();
            }), 0);
  EXPECT_EQ(ReadAll(path), kept);
  EXPECT_FALSE(std::filesystem::exists(path + ".part"));
}

TEST_F(FullDiskTest, AnEventAfterATornLastLineStandsOnALineOfItsOwn) {
  std::filesystem::create_directories(dir.path() + "/analytics");
  std::string path = dir.path() + "/analytics/GameAnalytics.jsonl";
  std::ofstream(path) << "{\"sdk\":\"GameAnalytics\",\"name\":\"One\"}\n{\"sdk\":\"GameAnalytics\",\"na";
  AnalyticsQueue::SetFolder(dir.path());
  AnalyticsQueue::For("GameAnalytics").Add("Two", {});
  EXPECT_EQ(AnalyticsQueue::For("GameAnalytics").Pending(), 2u);
  // A new process reads both back.
  AnalyticsQueue::ForgetAll();
  EXPECT_EQ(AnalyticsQueue::For("GameAnalytics").Pending(), 2u);
  std::string text = ReadAll(path);
  EXPECT_EQ(text.find("\"na{"), std::string::npos) << text;
  EXPECT_NE(text.find("\"name\":\"Two\""), std::string::npos) << text;
}

TEST_F(FullDiskTest, AFileSizeLimitIsAFullDiskNotTheEndOfTheGame) {
  ASSERT_EQ(std::system("command -v prlimit >/dev/null"), 0) << "prlimit (util-linux) is needed";
  std::string log = dir.path() + "/game.log";
  int status = std::system(("prlimit --fsize=1024 env ASAN_OPTIONS=detect_leaks=0 " + std::string(JEXARO_BINARY) +
                            " --headless --frames 30 --data-dir " + dir.path() + "/data >" + log + " 2>&1").c_str());
  std::string out = ReadAll(log);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal: " << out;
  EXPECT_EQ(WEXITSTATUS(status), 0) << out;
  EXPECT_NE(out.find("[error]"), std::string::npos) << "the writes that failed are named: " << out;
}

}  // namespace
