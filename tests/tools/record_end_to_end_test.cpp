// A real run, driven by the headless game's autopilot, sent to the services server, which has
// the real game re-simulate it: the run is listed with its own time, and the same run doctored
// (a faster time written in, a changed input, another ramp's digest) is refused with the reason.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/replay/replay_file.h"
#include "services_server.h"
#include "support/game_process.h"

using nlohmann::json;

namespace {

using Clock = std::chrono::steady_clock;

// Runs the game to its end, its output thrown away; answers its exit status.
int RunGame(std::vector<std::string> args) {
  pid_t pid = fork();
  if (pid == 0) {
    freopen("/dev/null", "w", stdout);
    freopen("/dev/null", "w", stderr);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Bytes(const ReplayRecording& run) {
  std::vector<uint8_t> bytes = ReplayFile::Encode(run);
  return std::string(bytes.begin(), bytes.end());
}

TEST(RecordEndToEndTest, TheRealGameListsARealRunAndRefusesItDoctored) {
  TempDir game, store;
  ASSERT_EQ(RunGame({JEXARO_BINARY, "--headless", "--autopilot", "--data-dir", game.path(), "--frames", "3600"}), 0);
  ReplayRecording run;
  std::string error;
  ASSERT_TRUE(ReplayFile::Load(game.path() + "/replays/ramp1_best.jxr", run, error)) << error;
  ASSERT_TRUE(run.run.has_value()) << "the kept run has no inputs";
  ASSERT_EQ(run.run->ending, "complete");
  ASSERT_EQ(run.run->ramp, 1);
  const double time = run.run->time();

  ReplayRecording faster = run, steered = run, elsewhere = run;
  faster.run->endStep -= 25;  // half a second off
  // A hard left early in the drive.
  uint32_t at = run.run->driveStep + 40;
  ASSERT_LT(at, steered.run->steps.size());
  steered.run->steps[at].steer = steered.run->steps[at].steer > 0 ? -1.0f : 1.0f;
  elsewhere.run->digest = std::string(64, 'a');

  ServicesServer::Settings settings{JEXARO_SOURCE_DIR "/tools/data", std::nullopt};
  settings.storePath = store.path() + "/store.db";
  settings.recordLimits.verifier = JEXARO_BINARY;
  settings.recordLimits.workers = 4;
  settings.recordLimits.maxQueuedPerClient = 4;
  settings.recordLimits.verify.seconds = 240;
  // The tests' game is built with the address sanitizer, which reserves far more address space
  // than any bound a verification would be given.
  settings.recordLimits.verify.memoryBytes = 0;
  ServicesServer server(settings);
  ASSERT_TRUE(server.Start());
  httplib::Client client("127.0.0.1", server.port());
  client.set_read_timeout(30, 0);

  struct Case {
    const char* what;
    std::string file;
    std::string state, reason;
  } cases[] = {
      {"the run as driven", Bytes(run), "listed", ""},
      {"a faster time written in", Bytes(faster), "refused", "time differs"},
      {"a changed input", Bytes(steered), "refused", "position differs at step"},
      {"another ramp's digest", Bytes(elsewhere), "refused", "ramp digest does not match ramp 1"},
  };
  std::vector<std::string> tickets;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    std::string account = "driver" + std::to_string(i);
    auto signin = client.Post("/playgames/signin", json{{"account", account}, {"secret", "the-own-secret-of-" + account}}.dump(),
                              "application/json");
    ASSERT_TRUE(signin && signin->status == 200);
    auto posted = client.Post("/records", {{"Authorization", "Bearer " + json::parse(signin->body)["token"].get<std::string>()}},
                              cases[i].file, "application/octet-stream");
    ASSERT_TRUE(posted && posted->status == 202) << (posted ? posted->body : "no answer");
    tickets.push_back(json::parse(posted->body)["ticket"]);
  }
  auto deadline = Clock::now() + std::chrono::seconds(250);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    json state;
    while (Clock::now() < deadline) {
      auto r = client.Get("/records/tickets/" + tickets[i]);
      state = r ? json::parse(r->body, nullptr, false) : json(nullptr);
      if (state.is_object() && state["state"] != "queued" && state["state"] != "verifying") break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(state.value("state", ""), cases[i].state) << cases[i].what << ": " << state.dump();
    EXPECT_NE(state.value("reason", "").find(cases[i].reason), std::string::npos) << cases[i].what << ": " << state.dump();
    if (cases[i].state == "listed") EXPECT_NEAR(state.value("time", 0.0), time, 0.02);
  }
  auto list = client.Get("/records/1");
  ASSERT_TRUE(list);
  json records = json::parse(list->body)["records"];
  ASSERT_EQ(records.size(), 1u) << list->body;
  EXPECT_EQ(records[0]["player"], "driver0");
  EXPECT_EQ(records[0]["vehicle"], run.run->vehicle);
}

}  // namespace
