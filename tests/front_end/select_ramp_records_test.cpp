// The ramp page's best time and world record, offline and against the services server with a
// stand-in verifier, and racing a downloaded record.
#include <httplib.h>

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "front_end/select_ramp.h"
#include "front_end_fixture.h"
#include "platform/replay/replay_file.h"
#include "platform/sdk/play_games/play_games_platform.h"
#include "platform/sdk/sdk_requests.h"
#include "platform/storage/data_folder.h"
#include "platform/ui/text.h"
#include "replay/run_replays.h"
#include "scenes/select_ramp_scene.h"
#include "services/records_handler.h"
#include "services/services_test_bed.h"
#include "services_server.h"
#include "support/game_process.h"
#include "tools/fake_verifier.h"

namespace front_end_test {
namespace {

using nlohmann::json;

// The ramp page is tested with runs written to a temporary data folder and, when online, with a
// real services server on a loopback port. KeepBest writes the player's own run;
// StartServerWithARecord signs a player in, posts a run and waits until it is listed. The page
// then fetches the list and the run by itself, so the tests poll with RunUntil before they check.
// Data folder and server address are global, so SetUp saves them and TearDown restores them.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class SelectRampRecordsTest : public FrontEndFixture {
 protected:
  void SetUp() override {
    // The fixture is set up first; the folder and the server address are replaced before a test
    // opens the page that reads them.
    FrontEndFixture::SetUp();
    previousData = DataFolder::Path();
    DataFolder::Set(data.path());
    previousURL = SdkRequests::serverURL;
    PlayGamesPlatform::Reset();
  }
  void TearDown() override {
    FrontEndFixture::TearDown();
    // The fixture comes down before the server it may have talked to, and the global paths are
    // restored last.
    server.reset();
    DataFolder::Set(previousData);
    SdkRequests::serverURL = previousURL;
    PlayGamesPlatform::Reset();
  }

  // A kept run of `ramp` as the results page leaves it, of a file recorded without its inputs:
  // its time is the replay's length, `samples` of 0.02 s.
  static void KeepBest(int ramp, const std::string& outcome, int samples) {
    ReplayRecording run;
    run.sampleCount = samples;
    // The track needs as many samples as `sampleCount` states; default samples will do, since only
    // the length and the outcome matter here.
    run.tracks.push_back({"Vehicle", true, 0, {}, std::vector<ReplaySample>(samples), ""});
    run.info = {{"ramp", std::to_string(ramp)}, {"outcome", outcome}};
    std::string error;
    // The folder must exist before the file is saved, as the temporary data folder starts empty.
    DataFolder::Ensure(RunReplays::Folder());
    ASSERT_TRUE(ReplayFile::Save(RunReplays::BestPath(ramp), run, error)) << error;
  }
  static SelectRamp& Page() { return *SelectRamp::inst; }
  static std::string Best() { return Page().bestTime->text; }
  static std::string World() { return Page().worldRecord->text; }
  static void Turn(const std::string& button) {
    Press(button);
    // A turn of the page takes a moment; the captions are read after it has ended.
    Engine::Get().Advance(0.15);
  }

  // The services server on a loopback port, records verified by the stand-in, holding `player`'s
  // record of ramp 3 in 0.14 s.
  void StartServerWithARecord(const std::string& player) {
    ServicesServer::Settings settings{JEXARO_SOURCE_DIR "/tools/data", std::nullopt};
    settings.recordLimits.verifier = FakeVerifier::Write(verifierDir.path());
    FakeVerifier::AgreeWithEverything(verifierDir.path(), 3, 7);
    server = std::make_unique<ServicesServer>(settings);
    ASSERT_TRUE(server->Start());
    SdkRequests::serverURL = server->BaseURL();
    // The port is known only once the server has started.
    httplib::Client client("127.0.0.1", server->port());
    auto signin = client.Post("/playgames/signin", json{{"account", player}, {"secret", "the-own-secret-of-" + player}}.dump(),
                              "application/json");
    ASSERT_TRUE(signin && signin->status == 200);
    // Posting a record needs the token of the signed-in player, whose account name the page later
    // shows as the holder.
    std::string token = json::parse(signin->body)["token"];
    ReplayRecording record;
    // Eight samples have seven steps between them: 7 x 0.02 s = 0.14 s. In the same way the 2064
    // samples of a kept best give 2063 x 0.02 s = 41.26 s.
    record.sampleCount = 8;
    record.tracks.push_back({"Vehicle", true, 0, {}, std::vector<ReplaySample>(8), "vehicle:C7"});
    record.info = {{"ramp", "3"}, {"outcome", "cleared"}};
    std::vector<uint8_t> bytes = ReplayFile::Encode(record);
    // The posted bytes are kept so that the downloaded file can be compared with them byte for
    // byte.
    recordRun.assign(bytes.begin(), bytes.end());
    auto posted = client.Post("/records", {{"Authorization", "Bearer " + token}}, recordRun, "application/octet-stream");
    ASSERT_TRUE(posted && posted->status == 202);
    std::string ticket = json::parse(posted->body)["ticket"];
    // Status 202 only says that the run was accepted for checking. The ticket is asked until the
    // record is listed; opening the page earlier could find no record.
    ASSERT_TRUE(ServicesTestBed::RunUntil([&] {
      auto state = client.Get("/records/tickets/" + ticket);
      return state && json::parse(state->body)["state"] == "listed";
    }));
  }

  TempDir data, verifierDir;
  std::string previousData, previousURL, recordRun;
  std::unique_ptr<ServicesServer> server;
};

TEST_F(SelectRampRecordsTest, OfflineEachRampShowsItsKeptBestAndNoWorldRecord) {
  KeepBest(2, "cleared", 2064);  // 41.26 s
  KeepBest(3, "failed", 601);  // a fall is no best time
  // The page opens on the last unlocked ramp, here ramp 3, and each Prev goes down one.
  Prefs::SetInt("TotalRampsUnlocked", 3);
  Open("RampScreen", BuildSelectRampScene);
  EXPECT_EQ(Page().currentRampCount, 3);
  EXPECT_EQ(Best(), "YOUR BEST --");
  EXPECT_EQ(World(), "WORLD RECORD --");
  EXPECT_FALSE(Visible("RaceRecord"));
  Turn("Prev");
  EXPECT_EQ(Best(), "YOUR BEST 41.26 s");
  EXPECT_EQ(World(), "WORLD RECORD --");
  Turn("Prev");
  EXPECT_EQ(Best(), "YOUR BEST --");
  // Asked to race with no record known, the page stays.
  Page().ButtonActions("RaceRecord");
  EXPECT_TRUE(Visible("RampPage"));
}

TEST_F(SelectRampRecordsTest, OnlineTheWorldRecordIsShownAndRacedFromItsDownloadedRun) {
  StartServerWithARecord("alice");
  AddServices();
  KeepBest(3, "cleared", 2064);
  Prefs::SetInt("TotalRampsUnlocked", 4);
  Open("RampScreen", BuildSelectRampScene);
  Turn("Prev");
  ASSERT_EQ(Page().currentRampCount, 3);
  // The list arrives while frames run, so the caption holds the dashes for a while.
  ASSERT_TRUE(ServicesTestBed::RunUntil([] { return World() != "WORLD RECORD --"; }));
  EXPECT_EQ(World(), "WORLD RECORD 0.14 s");
  EXPECT_EQ(Page().recordHolder->text, "alice");
  EXPECT_EQ(Best(), "YOUR BEST 41.26 s");
  EXPECT_TRUE(Visible("RaceRecord"));

  // Ramp 4 has no record yet: nothing to race there.
  Turn("Next");
  ASSERT_TRUE(ServicesTestBed::RunUntil([] { return Page().currentRampCount == 4 && World() == "WORLD RECORD --"; }));
  EXPECT_FALSE(Visible("RaceRecord"));
  Turn("Prev");
  // No waiting this time: the record of ramp 3 is already known from the first visit.
  EXPECT_EQ(World(), "WORLD RECORD 0.14 s");

  Press("RaceRecord");
  // The class page appears once the download has finished, so from here on the file can be read.
  ASSERT_TRUE(ServicesTestBed::RunUntil([] { return Visible("ClassPage"); }));
  EXPECT_EQ(ReadAll(RecordsHandler::RecordPath(3)), recordRun);
  EXPECT_EQ(Prefs::GetInt("SelectedRamp"), 3);
  // The next run on ramp 3 races it.
  EXPECT_EQ(Prefs::GetString("GhostFile"), RecordsHandler::RecordPath(3));
}

TEST_F(SelectRampRecordsTest, ARecordThatCannotBeDownloadedSaysSoAndStaysOnThePage) {
  StartServerWithARecord("alice");
  AddServices();
  Prefs::SetInt("TotalRampsUnlocked", 3);
  Open("RampScreen", BuildSelectRampScene);
  // The record must be on the page before the server goes away; otherwise there would be nothing
  // to race and no download to fail.
  ASSERT_TRUE(ServicesTestBed::RunUntil([] { return World() == "WORLD RECORD 0.14 s"; }));
  server.reset();  // gone between the list and the download
  Press("RaceRecord");
  ASSERT_TRUE(ServicesTestBed::RunUntil([] { return Toast::Count() > 0; }));
  EXPECT_EQ(Toast::Since(0).back(), "The record could not be downloaded");
  EXPECT_TRUE(Visible("RampPage"));
  EXPECT_FALSE(Visible("ClassPage"));
}

}  // namespace
}  // namespace front_end_test
