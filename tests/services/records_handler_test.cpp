// A new best run on a packaged ramp goes to the services server, signed in as the device's
// player, and is listed once the stand-in verifier has re-simulated it.
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/sdk/play_games/play_games_platform.h"
#include "platform/sdk/sdk_requests.h"
#include "platform/storage/data_folder.h"
#include "platform/storage/prefs.h"
#include "replay/run_replays.h"
#include "services/plugin_manager.h"
#include "services/records_handler.h"
#include "services/services_test_bed.h"
#include "services_server.h"
#include "support/game_process.h"
#include "tools/fake_verifier.h"

namespace {

using nlohmann::json;

class RecordsHandlerTest : public ::testing::Test {
 protected:
  // Each global replaced here is remembered first, so TearDown can put it back for the tests that
  // follow. The server has to be started before its BaseURL is read, because SdkRequests needs the
  // address of the running server. PluginManager is built by hand instead of by the start-up
  // scene, so both its Instance and its online flag must be set before SubmitBest is called.
  void SetUp() override {
    Engine::Get().Reset();
    Prefs::DeleteAll();
    Log::SetEcho(false);
    previousData = DataFolder::Path();
    DataFolder::Set(data.path());
    previousURL = SdkRequests::serverURL;
    PlayGamesPlatform::Reset();
    PlayGamesPlatform::account = "carol";
    ServicesServer::Settings settings{JEXARO_SOURCE_DIR "/tools/data", std::nullopt};
    settings.recordLimits.verifier = FakeVerifier::Write(verifierDir.path());
    server = std::make_unique<ServicesServer>(settings);
    ASSERT_TRUE(server->Start());
    SdkRequests::serverURL = server->BaseURL();
    GameObject* layer = GameObject::Create("Services");
    GameObject::DontDestroyOnLoad(layer);
    plugin = layer->AddComponent<PluginManager>();
    PluginManager::Instance = plugin;
    plugin->isInternetAvailable = true;
  }
  // The engine is reset while the server still exists, so the game's objects go before the server
  // they talk to.
  void TearDown() override {
    Engine::Get().Reset();
    server.reset();
    DataFolder::Set(previousData);
    SdkRequests::serverURL = previousURL;
    PlayGamesPlatform::Reset();
  }
  // Only the file is written; nothing is sent until SubmitBest is called for the same ramp. The
  // stream is a temporary, so the bytes are flushed and the file closed when the statement ends.
  static void KeepBest(int ramp, const std::string& bytes) {
    DataFolder::Ensure(RunReplays::Folder());
    std::ofstream(RunReplays::BestPath(ramp), std::ios::binary) << bytes;
  }
  // A failed connection gives a null json, which fails the size and count checks instead of
  // dereferencing an empty result.
  json List(int ramp) {
    httplib::Client client("127.0.0.1", server->port());
    auto r = client.Get("/records/" + std::to_string(ramp));
    return r ? json::parse(r->body) : json(nullptr);
  }

  TempDir data, verifierDir;
  std::string previousData, previousURL;
  std::unique_ptr<ServicesServer> server;
  PluginManager* plugin = nullptr;
};

TEST_F(RecordsHandlerTest, ANewBestOnAPackagedRampIsSentAndListedUnderTheSignedInPlayer) {
  // As large as a long run's file, so it travels as a body of its own size.
  FakeVerifier::ToyRun run;
  // The pad alone is 300 * 1024 = 307200 bytes.
  run.edits = {{"pad", std::string(300 * 1024, 'p')}};
  KeepBest(3, run.File());
  RecordsHandler::SubmitBest(3);
  // Sending and verifying need frames as well as real time, so the counter is polled while the
  // engine steps.
  ASSERT_TRUE(ServicesTestBed::RunUntil([&] { return server->records().stats().verified == 1; }));
  json list = List(3);
  ASSERT_EQ(list["records"].size(), 1u) << list.dump();
  EXPECT_EQ(list["records"][0]["player"], "carol");
  EXPECT_TRUE(PlayGamesPlatform::Instance().IsAuthenticated());
  httplib::Client client("127.0.0.1", server->port());
  EXPECT_EQ(client.Get("/records/3/carol")->body, run.File());
}

TEST_F(RecordsHandlerTest, OfflineOrOnACustomRampNothingIsSent) {
  FakeVerifier::ToyRun custom;
  custom.ramp = 0;
  KeepBest(0, custom.File());
  RecordsHandler::SubmitBest(0);
  KeepBest(3, FakeVerifier::ToyRun().File());
  plugin->isInternetAvailable = false;
  RecordsHandler::SubmitBest(3);
  // Starting from true makes the check meaningful: it passes only if the callback has already run,
  // with false, before WorldRecord returns.
  bool known = true;
  RecordsHandler::WorldRecord(3, [&](bool k, const RecordsHandler::Record&) { known = k; });
  EXPECT_FALSE(known) << "offline, the world record is not known";
  // Back online, the next best is sent: the first run to reach the server is that one.
  plugin->isInternetAvailable = true;
  RecordsHandler::SubmitBest(3);
  // The wait accepts one or more, and the exact check after it then fails if an earlier submission
  // was counted too.
  ASSERT_TRUE(ServicesTestBed::RunUntil([&] { return server->records().stats().verified >= 1; }));
  EXPECT_EQ(server->records().stats().verified, 1u);
  EXPECT_EQ(List(3)["count"], 1);
}

}  // namespace
