// The services server and the game's HTTP client, against each other on a loopback port.
#include "services_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "platform/http/http_client.h"
#include "services/services_test_bed.h"
#include "support/game_process.h"

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Waits in real time; the client needs no frames.
std::shared_ptr<HttpRequest> Finish(std::shared_ptr<HttpRequest> r, double seconds = 10) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!r->isDone() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return r;
}

class ServicesServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server = std::make_unique<ServicesServer>(ServicesServer::Settings{JEXARO_SOURCE_DIR "/tools/data", std::nullopt});
    ASSERT_TRUE(server->Start());
    base = server->BaseURL();
  }
  std::unique_ptr<ServicesServer> server;
  std::string base;
  TempDir tmp;
};

TEST_F(ServicesServerTest, ServesTheDocumentsWithLinksToItself) {
  auto r = Finish(HttpClient::Get(base + "/config/CommonData.json"));
  ASSERT_TRUE(r->isDone());
  ASSERT_FALSE(r->isError()) << r->error();
  EXPECT_EQ(r->responseCode(), 200);
  EXPECT_NE(r->text().find("\"" + base + "/ads/velmora_ad.jpg\""), std::string::npos);
  EXPECT_EQ(r->text().find("{{BASE_URL}}"), std::string::npos);
  auto b = Finish(HttpClient::Get(base + "/config/BaseData.json"));
  EXPECT_NE(b->text().find("\"x86\": \"1.0.0\""), std::string::npos);
}

TEST_F(ServicesServerTest, AnswersTheTimeAsDayMonthYearHashClock) {
  auto r = Finish(HttpClient::Get(base + "/time"));
  ASSERT_FALSE(r->isError()) << r->error();
  EXPECT_TRUE(std::regex_match(r->text(), std::regex(R"(\d{2}-\d{2}-\d{4}#\d{2}:\d{2}:\d{2})"))) << r->text();
}

TEST_F(ServicesServerTest, CountsInstallsPerGame) {
  for (int i = 1; i <= 2; ++i) {
    auto r = Finish(HttpClient::Get(base + "/gdgbk/installcount.php?gamesid=com.velmora.jexaro"));
    ASSERT_FALSE(r->isError()) << r->error();
    EXPECT_EQ(r->text(), std::to_string(i) + "\n");
  }
  EXPECT_EQ(server->InstallCount("com.velmora.jexaro"), 2);
  EXPECT_EQ(server->InstallCount("com.other"), 0);
  auto missing = Finish(HttpClient::Get(base + "/gdgbk/installcount.php"));
  EXPECT_TRUE(missing->isError());
  EXPECT_EQ(missing->responseCode(), 400);
}

TEST_F(ServicesServerTest, DownloadsThePictureWholeAndLeavesNothingOnFailure) {
  std::string target = tmp.path() + "/velmora_ad.jpg";
  auto r = Finish(HttpClient::Download(base + "/ads/velmora_ad.jpg", target));
  ASSERT_FALSE(r->isError()) << r->error();
  EXPECT_EQ(ReadAll(target), ReadAll(JEXARO_SOURCE_DIR "/tools/data/ads/velmora_ad.jpg"));
  EXPECT_TRUE(r->text().empty());

  std::string missing = tmp.path() + "/missing.jpg";
  auto m = Finish(HttpClient::Download(base + "/ads/missing.jpg", missing));
  EXPECT_TRUE(m->isError());
  EXPECT_EQ(m->error(), "HTTP 404");
  EXPECT_FALSE(std::filesystem::exists(missing));
  EXPECT_FALSE(std::filesystem::exists(missing + ".part"));
}

TEST_F(ServicesServerTest, RefusesPathsOutsideItsFolders) {
  for (const char* path : {"/config/%2e%2e", "/config/sub%2fCommonData.json", "/secret/CommonData.json", "/config/"}) {
    auto r = Finish(HttpClient::Get(base + path));
    EXPECT_TRUE(r->isError()) << path;
  }
}

TEST(HttpClientTest, ARefusedPortFailsAtOnce) {
  auto started = std::chrono::steady_clock::now();
  auto r = Finish(HttpClient::Get("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/"));
  ASSERT_TRUE(r->isDone());
  EXPECT_TRUE(r->isError());
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), 2.0);
}

TEST(HttpClientTest, OnlyHttpAndHttpsAreFetched) {
  auto r = Finish(HttpClient::Get("file:///etc/hostname"));
  EXPECT_TRUE(r->isError());
  EXPECT_TRUE(r->text().empty());
}

TEST(HttpClientTest, ASilentServerTimesOutAndDisposeEndsATransferEarly) {
  SilentListener silent;
  std::string url = "http://127.0.0.1:" + std::to_string(silent.port()) + "/";
  HttpOptions quick;
  quick.timeoutSeconds = 0.3;
  auto timedOut = Finish(HttpClient::Get(url, quick));
  ASSERT_TRUE(timedOut->isDone());
  EXPECT_TRUE(timedOut->isError());

  auto disposed = HttpClient::Get(url);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(disposed->isDone());
  disposed->Dispose();
  Finish(disposed, 2);
  ASSERT_TRUE(disposed->isDone());
  EXPECT_EQ(disposed->error(), "aborted");
  EXPECT_EQ(HttpClient::InFlight(), 0);
}

}  // namespace
