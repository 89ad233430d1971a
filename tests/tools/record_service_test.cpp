// Verified records against a stand-in for the game's verifier (tools/fake_verifier.h).
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <thread>

#include "services_server.h"
#include "support/game_process.h"
#include "tools/fake_verifier.h"

using nlohmann::json;

namespace {

using Clock = std::chrono::steady_clock;
using FakeVerifier::ToyRun;

// Runs submitted runs through a ServicesServer over loopback HTTP, with a fake verifier script
// standing in for the game, and checks what is listed, refused or turned away. A test adjusts the
// settings, calls Start, signs in for a token, posts a run file and polls the ticket it gets back
// until the state is final. Runs marked to hold stay unfinished until Release, which lets the
// queue's caps be reached on purpose. The settings and the temporary directory outlast a server,
// so a test can start a second one on the same store. The last test feeds exit statuses and output
// straight to RecordVerifier, with no server.
class RecordServiceTest : public ::testing::Test {
 protected:
  // Leaves the server unmade, because the limits have to be set before Start builds it. Store and
  // verifier script both live in the test's own directory, so no test sees another's records.
  void SetUp() override {
    settings.storePath = dir.path() + "/store.db";
    settings.recordLimits.verifier = FakeVerifier::Write(dir.path());
    // A shift by 20 turns MiB into bytes: 256u << 20 is 268435456.
    settings.recordLimits.verify.memoryBytes = 256u << 20;
  }
  // Call this after the last change to settings and before any helper that talks to the server,
  // since those read its port. The store is checked before listening, so a store that fails to
  // open shows up here and not as a puzzling HTTP answer.
  void Start() {
    server = std::make_unique<ServicesServer>(settings);
    ASSERT_TRUE(server->records().ok());
    ASSERT_TRUE(server->Start());
  }
  // Lets runs sent with the "hold" edit go on to their outcome. Until then they keep their places
  // in the queue.
  void Release() { FakeVerifier::Release(dir.path()); }

  // Makes a fresh connection for each use. The read timeout turns a server that stops answering
  // into a failed request after 10 s.
  httplib::Client Client() {
    httplib::Client c("127.0.0.1", server->port());
    c.set_read_timeout(10, 0);
    return c;
  }
  // The secret is derived from the account name, so signing in twice under one name presents the
  // same secret. A failure gives an empty token, which Submit sends as no sign-in at all.
  std::string SignIn(const std::string& account) {
    auto c = Client();
    auto r = c.Post("/playgames/signin", json{{"account", account}, {"secret", "the-own-secret-of-" + account}}.dump(), "application/json");
    if (!r || r->status != 200) return "";
    return json::parse(r->body).value("token", "");
  }
  // The answer to a submission: status and body.
  std::pair<int, json> Submit(const std::string& token, const std::string& file) {
    auto c = Client();
    httplib::Headers h;
    // With an empty token the header is left out rather than sent empty, which is how the "no
    // bearer token" answer is reached.
    if (!token.empty()) h.emplace("Authorization", "Bearer " + token);
    auto r = c.Post("/records", h, file, "application/octet-stream");
    // Status 0 stands for no HTTP answer, so it can't be mistaken for one the server gave.
    if (!r) return {0, nullptr};
    // Exceptions are off in this parse: a body that is not JSON comes back as a discarded value,
    // and the status can still be compared.
    return {r->status, json::parse(r->body, nullptr, false)};
  }
  // Polls the ticket until its verification has an outcome.
  json Outcome(const std::string& ticket, double seconds = 60) {
    auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < deadline) {
      auto c = Client();
      auto r = c.Get("/records/tickets/" + ticket);
      // A request that fails or answers otherwise than 200 is tried again until the deadline, and
      // is not taken for an outcome.
      if (r && r->status == 200) {
        json state = json::parse(r->body);
        if (state["state"] != "queued" && state["state"] != "verifying") return state;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A state no test expects, so a stuck verification fails the comparison with a readable word
    // instead of hanging the run.
    return {{"state", "still waiting"}};
  }
  // Anything but 202 carries no ticket to poll. It is recorded as a failure with the server's
  // answer, and null is returned.
  json SubmitAndWait(const std::string& token, const std::string& file) {
    auto [status, body] = Submit(token, file);
    EXPECT_EQ(status, 202) << body.dump();
    return status == 202 ? Outcome(body["ticket"]) : json(nullptr);
  }
  json List(int ramp) {
    auto c = Client();
    auto r = c.Get("/records/" + std::to_string(ramp));
    return r && r->status == 200 ? json::parse(r->body) : json(nullptr);
  }

  // Declared before the server so that it is destroyed after it: members go in reverse order, and
  // the server's store file lies in this directory.
  TempDir dir;
  ServicesServer::Settings settings{JEXARO_SOURCE_DIR "/tools/data", std::nullopt};
  // Held by pointer so a test can make it after its settings are final, and drop it and make
  // another.
  std::unique_ptr<ServicesServer> server;
};

TEST_F(RecordServiceTest, AVerifiedRunIsListedUnderItsSignedInPlayerWithTheVerifiedTime) {
  Start();
  std::string alice = SignIn("alice");
  ToyRun run;
  json outcome = SubmitAndWait(alice, run.File());
  EXPECT_EQ(outcome["state"], "listed") << outcome.dump();
  EXPECT_EQ(outcome["rank"], 1);
  // A step lasts 0.02 s, so the seven steps of the default run make 0.14 s.
  EXPECT_DOUBLE_EQ(outcome["time"].get<double>(), 0.14);

  json list = List(3);
  ASSERT_EQ(list["records"].size(), 1u) << list.dump();
  EXPECT_EQ(list["records"][0]["player"], "alice");
  EXPECT_DOUBLE_EQ(list["records"][0]["time"].get<double>(), 0.14);
  EXPECT_EQ(list["records"][0]["steps"], 7);
  EXPECT_EQ(list["records"][0]["vehicle"], "C7");
  // Lists are kept by ramp: the run was on ramp 3, so ramp 4 answers with an empty list, not an
  // error.
  EXPECT_EQ(List(4)["records"].size(), 0u);

  // The record's run is what was sent, byte for byte, for anyone to race.
  auto c = Client();
  auto got = c.Get("/records/3/alice");
  ASSERT_TRUE(got);
  EXPECT_EQ(got->status, 200);
  EXPECT_EQ(got->body, run.File());
  EXPECT_EQ(c.Get("/records/3/bob")->status, 404);
  // Ramps go from 1 to 18; 19 and 0 are the nearest numbers outside on either side.
  EXPECT_EQ(c.Get("/records/19")->status, 404);
  EXPECT_EQ(c.Get("/records/0")->status, 404);
}

TEST_F(RecordServiceTest, DoctoredRunsAreRefusedWithTheVerifiersReasonAndNeverListed) {
  Start();
  std::string mallory = SignIn("mallory");
  struct Case {
    const char* what;
    std::map<std::string, std::string> edits;
    std::string reason;
    int step;
  } cases[] = {
      {"a faster time written in", {{"time", "0.06"}}, "time differs", 7},
      {"changed inputs", {{"inputs", "2222221"}}, "position differs at step 6", 6},
      {"another ramp's digest", {{"digest", std::string(63, '0') + "4"}}, "ramp digest does not match ramp 3", 0},
      {"a fall called a clear", {{"inputs", "1111"}, {"positions", "1,2,3,4"}, {"ending", "complete"}}, "ending differs", 4},
  };
  // The first case claims 0.06 s for seven steps that take 0.14 s. The last one also writes
  // positions that fit its inputs (1, 2, 3, 4 are the running sums of 1111), so the false ending
  // is what is left to differ.
  for (const Case& c : cases) {
    ToyRun run;
    run.edits = c.edits;
    json outcome = SubmitAndWait(mallory, run.File());
    EXPECT_EQ(outcome["state"], "refused") << c.what << ": " << outcome.dump();
    EXPECT_EQ(outcome.value("reason", ""), c.reason) << c.what;
    // The default of -1 keeps a missing step from passing for the digest case's step 0.
    EXPECT_EQ(outcome.value("step", -1), c.step) << c.what;
  }
  // A run true to itself that ends short of the goal is verified, and is no record.
  ToyRun fall;
  // These inputs add up to 4, while the runs that get listed in the other tests with inputs of
  // their own add up to 10.
  fall.inputs = "1111";
  json outcome = SubmitAndWait(mallory, fall.File());
  EXPECT_EQ(outcome["state"], "refused");
  EXPECT_EQ(outcome["reason"], "the run did not reach the goal");
  ToyRun custom;
  custom.ramp = 0;
  EXPECT_EQ(SubmitAndWait(mallory, custom.File())["reason"], "records are kept for the packaged ramps 1 to 18 only");
  EXPECT_EQ(List(3)["records"].size(), 0u);
}

TEST_F(RecordServiceTest, APlayerKeepsTheirFastestRunOnly) {
  Start();
  std::string alice = SignIn("alice"), bob = SignIn("bob");
  ToyRun slow, fast, faster;
  // The inputs of all three add up to 10, in ten, five and four steps: 0.20 s, 0.10 s and 0.08 s.
  slow.inputs = "1111111111";
  fast.inputs = "22222";
  faster.inputs = "2224";
  EXPECT_EQ(SubmitAndWait(alice, slow.File())["state"], "listed");
  EXPECT_EQ(SubmitAndWait(bob, fast.File())["state"], "listed");
  json again = SubmitAndWait(bob, slow.File());
  // "verified" means the run proved true but did not beat the player's own record. Bob's 0.20 s
  // leaves his 0.10 s standing, and the answer names that as his best.
  EXPECT_EQ(again["state"], "verified") << again.dump();
  EXPECT_DOUBLE_EQ(again["best"].get<double>(), 0.10);
  json list = List(3);
  ASSERT_EQ(list["records"].size(), 2u);
  EXPECT_EQ(list["records"][0]["player"], "bob");
  EXPECT_DOUBLE_EQ(list["records"][0]["time"].get<double>(), 0.10);
  EXPECT_EQ(list["records"][1]["player"], "alice");
  EXPECT_EQ(list["records"][1]["rank"], 2);

  json better = SubmitAndWait(alice, faster.File());
  EXPECT_EQ(better["state"], "listed");
  EXPECT_EQ(better["rank"], 1);
  list = List(3);
  // Still two entries: Alice's 0.08 s has replaced her 0.20 s and moved her ahead of Bob, rather
  // than adding a third line.
  ASSERT_EQ(list["records"].size(), 2u);
  EXPECT_EQ(list["records"][0]["player"], "alice");
  EXPECT_DOUBLE_EQ(list["records"][0]["time"].get<double>(), 0.08);
  EXPECT_EQ(list["count"], 2);
}

TEST_F(RecordServiceTest, SubmissionsNeedASignInAndARunFileWithinItsBytes) {
  // Has to come before Start. The oversized case adds 4096 bytes to a whole run file, so it is
  // over this bound however short the run is.
  settings.recordLimits.maxRecordBytes = 4096;
  Start();
  std::string alice = SignIn("alice");
  ToyRun run;
  struct Case {
    const char* what;
    std::string token, body;
    int status;
    std::string error;
  } cases[] = {
      {"no sign-in", "", run.File(), 401, "sign in first: no bearer token"},
      {"an unknown token", "0123456789abcdef", run.File(), 401, "unknown or ended sign-in"},
      {"not a run file", alice, "{\"time\":1}", 400, "the body must be a run file (.jxr)"},
      {"too many bytes", alice, run.File() + std::string(4096, 'x'), 413, "a run file holds at most 4096 bytes"},
  };
  for (const Case& c : cases) {
    auto [status, body] = Submit(c.token, c.body);
    EXPECT_EQ(status, c.status) << c.what;
    EXPECT_EQ(body.value("error", ""), c.error) << c.what;
  }
  // The player is the token's, whatever the run file says.
  ToyRun named;
  // Writes another player's name into the file, while the submission still carries Alice's token.
  named.edits = {{"player", "bob"}};
  EXPECT_EQ(SubmitAndWait(alice, named.File())["state"], "listed");
  EXPECT_EQ(List(3)["records"][0]["player"], "alice");
}

TEST_F(RecordServiceTest, AVerificationPastItsTimeOrMemoryBoundIsRefused) {
  // Both bounds are small so that the runs made to exceed them do so quickly. The reasons expected
  // below repeat these numbers, so change them together.
  settings.recordLimits.verify.seconds = 2;
  settings.recordLimits.verify.memoryBytes = 64u << 20;
  Start();
  std::string alice = SignIn("alice");
  ToyRun hang, hog;
  hang.edits = {{"hang", "1"}};
  hog.edits = {{"hog", "1"}};
  auto start = Clock::now();
  json slow = SubmitAndWait(alice, hang.File());
  EXPECT_EQ(slow["state"], "refused");
  EXPECT_EQ(slow["reason"], "verification took longer than 2 s");
  // Killed with its whole group: the script's sleep does not hold the worker for its ten minutes.
  EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 30.0);
  json big = SubmitAndWait(alice, hog.File());
  EXPECT_EQ(big["state"], "refused");
  // Matched in part, because the text in front of the bound tells how the verifier ended.
  EXPECT_NE(big.value("reason", "").find("its bound is 64 MiB of memory and 2 s"), std::string::npos) << big.dump();
  EXPECT_EQ(List(3)["records"].size(), 0u);
}

TEST_F(RecordServiceTest, TheQueueStopsAtItsCapsInAllPerAddressAndPerPlayer) {
  // One worker, kept busy by the first held run, stops the queue from draining while the caps are
  // tried.
  settings.recordLimits.workers = 1;
  // Set above the share of one address, so the cap in all does not answer first: p0's two runs and
  // p1's one reach the address's 3 while the total of 4 is still unfilled.
  settings.recordLimits.maxQueued = 4;
  settings.recordLimits.maxQueuedPerClient = 3;
  settings.recordLimits.maxQueuedPerPlayer = 2;
  Start();
  ToyRun held;
  held.edits = {{"hold", "1"}};
  std::vector<std::string> tokens;
  for (int i = 0; i < 4; ++i) tokens.push_back(SignIn("p" + std::to_string(i)));
  std::vector<std::string> tickets;
  // Submits the held run and keeps the ticket if it was accepted. The error is empty for an
  // accepted run, so one pair can be compared for status and reason together.
  auto take = [&](const std::string& token) {
    auto [status, body] = Submit(token, held.File());
    if (status == 202) tickets.push_back(body["ticket"]);
    return std::make_pair(status, body.value("error", ""));
  };
  EXPECT_EQ(take(tokens[0]).first, 202);
  EXPECT_EQ(take(tokens[0]).first, 202);
  EXPECT_EQ(take(tokens[0]), std::make_pair(429, std::string("this player already has 2 runs waiting for verification")));
  EXPECT_EQ(take(tokens[1]).first, 202);
  // Every request here comes from 127.0.0.1: three waiting is that address's share.
  EXPECT_EQ(take(tokens[2]), std::make_pair(429, std::string("this address already has 3 runs waiting for verification")));
  // The run the worker is holding counts too: three were accepted, none has an outcome, and the
  // number is 3.
  EXPECT_EQ(server->records().stats().queued, 3u);

  Release();
  // p0's second run is as fast as its first: verified, and the first stays its record.
  ASSERT_EQ(tickets.size(), 3u);
  EXPECT_EQ(Outcome(tickets[0])["state"], "listed");
  EXPECT_EQ(Outcome(tickets[1])["state"], "verified");
  EXPECT_EQ(Outcome(tickets[2])["state"], "listed");
  EXPECT_EQ(server->records().stats().queued, 0u);
  // The refused submissions never entered the queue, so its highest mark stays within the
  // address's share.
  EXPECT_LE(server->records().stats().mostQueued, 3u);
}

TEST_F(RecordServiceTest, PastTheQueuesCapInAllASubmissionIsTurnedAwayWithTheReason) {
  settings.recordLimits.workers = 1;
  settings.recordLimits.maxQueued = 3;
  // Far more than the ten runs sent, so the address's share does not hide the cap in all.
  settings.recordLimits.maxQueuedPerClient = 100;
  Start();
  ToyRun held;
  held.edits = {{"hold", "1"}};
  std::vector<std::string> tickets;
  std::map<int, int> statuses;
  std::string reason;
  for (int i = 0; i < 10; ++i) {
    // A new player for each run keeps the cap per player out of it as well. Of the ten, three find
    // room and seven get 503.
    auto [status, body] = Submit(SignIn("p" + std::to_string(i)), held.File());
    ++statuses[status];
    if (status == 202) tickets.push_back(body["ticket"]);
    if (status == 503) reason = body.value("error", "");
  }
  EXPECT_EQ(statuses[202], 3);
  EXPECT_EQ(statuses[503], 7);
  EXPECT_EQ(reason, "the verification queue is full (3 runs waiting): try again later");
  // The records' other doors stay open meanwhile.
  EXPECT_TRUE(List(3).is_object());
  Release();
  for (const auto& t : tickets) EXPECT_EQ(Outcome(t)["state"], "listed");
  EXPECT_EQ(List(3)["count"], 3);
  auto [status, body] = Submit(SignIn("late"), ToyRun().File());
  EXPECT_EQ(status, 202) << "room again once the queue has drained";
}

TEST_F(RecordServiceTest, ARampKeepsItsFastestRecordsAndTheyOutliveTheServer) {
  // With room for two, a third player's run has to beat the slower of them or be refused.
  settings.recordLimits.store.maxRecordsPerRamp = 2;
  Start();
  auto runOf = [](const std::string& inputs) {
    ToyRun r;
    r.inputs = inputs;
    return r.File();
  };
  EXPECT_EQ(SubmitAndWait(SignIn("a"), runOf("1111111111"))["state"], "listed");  // 0.20 s
  EXPECT_EQ(SubmitAndWait(SignIn("b"), runOf("22222"))["state"], "listed");       // 0.10 s
  json slower = SubmitAndWait(SignIn("c"), runOf("111111111111"));                // 0.24 s
  EXPECT_EQ(slower["state"], "refused");
  EXPECT_EQ(slower["reason"], "ramp 3 keeps its 2 fastest records, and this run is not among them");
  EXPECT_EQ(SubmitAndWait(SignIn("d"), runOf("222211"))["state"], "listed");      // 0.12 s pushes a out

  // The old server has to be gone before Start makes the next one. Without this the new one would
  // be built, and open the same store, while the old one still had it open.
  server.reset();
  Start();
  json list = List(3);
  ASSERT_EQ(list["records"].size(), 2u) << list.dump();
  EXPECT_EQ(list["records"][0]["player"], "b");
  EXPECT_EQ(list["records"][1]["player"], "d");
  auto c = Client();
  // The run file goes with the place in the list: a was pushed out, so its run can't be fetched
  // any more.
  EXPECT_EQ(c.Get("/records/3/a")->status, 404);
  EXPECT_EQ(c.Get("/records/3/d")->body, runOf("222211"));
}

}  // namespace

namespace {

// What the server makes of the game's exit status and line, whatever the game printed.
TEST(RecordVerifierTest, TheGamesAnswerIsReadByItsStatusAndLine) {
  // Nothing is started here, since Read is handed the status and output directly. The default
  // limits supply the 1024 MiB and 30 s named in the reasons below.
  RecordVerifier verifier("jexaro", {});
  using Kind = RecordVerifier::Verdict::Kind;
  const std::string agrees = R"({"verified":true,"ramp":3,"ending":"complete","time":1.5,"steps":75})";
  struct Case {
    int code;
    std::string output;
    Kind kind;
    std::string reason;
  } cases[] = {
      {0, agrees + "\n", Kind::Agrees, ""},
      {1, R"({"verified":false,"step":9,"reason":"time differs"})", Kind::Disagrees, "time differs"},
      {2, R"({"verified":false,"reason":"not a run with inputs"})", Kind::Disagrees, "not a run with inputs"},
      // An exit status that says otherwise than the line is not trusted either way.
      {0, R"({"verified":false,"reason":"time differs"})", Kind::Failed, "verification failed: the game's answer (exit status 0) is not understood"},
      {1, agrees, Kind::Failed, "verification failed: the game's answer (exit status 1) is not understood"},
      {3, "", Kind::Failed, "verification failed: the game ended (exit status 3) without an answer (its bound is 1024 MiB of memory and 30 s)"},
      {0, "[[[[[[[[[[[[[[[[[[[[" + agrees, Kind::Failed, "verification failed: the game ended (exit status 0) without an answer (its bound is 1024 MiB of memory and 30 s)"},
      {127, "", Kind::Failed, "verification failed: the game could not be started"},
  };
  // A verdict needs the status and the line to agree: 0 with verified true, 1 or 2 with verified
  // false. Brackets in front of a good line make it unreadable, which counts as no answer.
  for (const Case& c : cases) {
    RecordVerifier::Verdict v = verifier.Read(c.code, c.output);
    EXPECT_EQ(v.kind, c.kind) << c.code << " " << c.output;
    EXPECT_EQ(v.reason, c.reason) << c.code << " " << c.output;
  }
  // A long reason is cut between characters, so it can go back to the submitter as JSON.
  std::string reason = std::string(299, 'a') + "\u00e9\u00e9\u00e9";
  // Each é takes two bytes in UTF-8. A cut after 300 bytes would split the first one, so it is
  // dropped whole and the 299 letters remain.
  RecordVerifier::Verdict v = verifier.Read(1, json{{"verified", false}, {"reason", reason}}.dump());
  EXPECT_EQ(v.reason, std::string(299, 'a'));
  // A lambda, because the commas inside the braces would be read as separate arguments of the
  // macro. By default dump throws on broken UTF-8, which is what a split character would cause.
  auto dump = [&] { return json{{"reason", v.reason}}.dump(); };
  EXPECT_NO_THROW(dump());
}

}  // namespace
