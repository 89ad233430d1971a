// The two-player race played by real game processes, headless under the automation driver,
// against the real room server on loopback.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>

#include "room_server.h"
#include "services/services_test_bed.h"
#include "support/game_process.h"
#include "support/room_peer.h"

using json = nlohmann::json;

namespace {

// The two start points lie 8 apart along x, so a tolerance of 1 is enough to tell which one a
// vehicle was given.
const double kSpawn1[] = {677, 2358.38, 471.8};
const double kSpawn2[] = {685, 2358.38, 471.8};
const double kGoal[] = {681, 2220.641, 1106.434};

// One game process with its own data directory, driven by JSON commands. Each helper is a command
// and a look at its reply, so what a test sees is the state at that moment; RunUntil is what moves
// the game on between looks.
class Player {
 public:
  Player(int roomPort, const std::string& services)
      : game_({"--headless", "--automation", "--data-dir", dir_.path(), "--rooms", "127.0.0.1:" + std::to_string(roomPort),
               "--services", services, "--seed", "1"}) {}

  json Send(const json& r) { return game_.Send(r); }

  // Runs frames, with real time passing for the network, until `done` or 20 s.
  bool RunUntil(const std::function<bool()>& done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      if (done()) return true;
      game_.Send({{"cmd", "frames"}, {"n", 2}});
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // One last look after the deadline, since the condition may have come true in the final round
    // of frames.
    return done();
  }

  // The reply can list several objects of the same name, hidden ones included, so one that is
  // active in the hierarchy is enough.
  bool Active(const std::string& name) {
    json found = game_.Send({{"cmd", "find"}, {"name", name}});
    for (auto& o : found["objects"])
      if (o["activeInHierarchy"].get<bool>()) return true;
    return false;
  }
  // Counts hidden objects too, unlike Active.
  std::size_t Count(const std::string& name) { return game_.Send({{"cmd", "find"}, {"name", name}})["objects"].size(); }
  json Get(const std::string& target) { return game_.Send({{"cmd", "get"}, {"target", target}})["value"]; }
  std::string Scene() { return game_.Send({{"cmd", "scene"}})["scene"]; }

  // From the menu to the launch scene, and drive pressed: matchmaking into the race scene.
  bool EnterRace() {
    // Each stage waits for its scene before the next command, because the click and the load need
    // the objects and state of the scene before. A stage that times out returns false, and the
    // caller's ASSERT ends the test there.
    if (!RunUntil([&] { return Scene() == "Login"; })) return false;
    game_.Send({{"cmd", "click"}, {"name", "Guest"}});
    if (!RunUntil([&] { return Scene() == "Menu"; })) return false;
    // Prefs that stand for a player who has already finished the tutorial and chosen a ramp and
    // character. They have to be written before the launch scene loads.
    for (auto [key, value] : {std::pair{"IsTutorialDone", 1}, {"SelectedRamp", 1}, {"SelectedChar", 1}, {"TotalRampsUnlocked", 1}})
      game_.Send({{"cmd", "prefs.set"}, {"key", key}, {"int", value}});
    game_.Send({{"cmd", "prefs.set"}, {"key", "IsPlayingMultiPlayerMode"}, {"int", 1}});
    if (game_.Send({{"cmd", "load"}, {"scene", "LaunchMultiplayer"}})["scene"] != "LaunchMultiplayer") return false;
    game_.Send({{"cmd", "call"}, {"target", "CharInit.StartDrivePress"}});
    // The scene name alone is too early a sign: the player's own vehicle must exist as well, as
    // the tests read its position right away.
    return RunUntil([&] { return Scene() == "GameManagerMultiPlayer" && !Get("GameManagerMultiPlayer.playObjRef").is_null(); });
  }

  std::vector<std::string> Toasts() { return game_.Send({{"cmd", "toasts"}})["toasts"]; }
  // Looks for a fragment anywhere in a line, so tests need not know the rest of the message.
  bool Logged(const std::string& fragment) {
    json lines = game_.Send({{"cmd", "log"}})["lines"];
    for (auto& l : lines)
      if (l["text"].get<std::string>().find(fragment) != std::string::npos) return true;
    return false;
  }

 private:
  // Declared before the process because the process takes its path when constructed. Members are
  // destroyed in reverse, so the directory also outlasts the game that uses it.
  TempDir dir_;
  GameProcess game_;
};

// Straight-line distance between a JSON position and a plain array; both must hold at least three
// numbers.
double Distance(const json& p, const double* q) {
  return std::sqrt(std::pow(p[0].get<double>() - q[0], 2) + std::pow(p[1].get<double>() - q[1], 2) +
                   std::pow(p[2].get<double>() - q[2], 2));
}

class RaceDriver : public ::testing::Test {
 protected:
  void SetUp() override {
    RoomServer::Settings s;
    s.log = [](const std::string&) {};
    server_ = std::make_unique<RoomServer>(s);
    // Port 0 leaves the choice of a free port to the system, and Join reads the chosen one back. A
    // failure here is fatal, so the test body is skipped.
    ASSERT_TRUE(server_->Start("127.0.0.1", 0));
    services_ = "http://127.0.0.1:" + std::to_string(ClosedPort());
  }
  std::unique_ptr<Player> Join() { return std::make_unique<Player>(server_->port(), services_); }
  // The players are locals of the test bodies, so they are gone before the fixture lets go of the
  // server.
  std::unique_ptr<RoomServer> server_;
  std::string services_;
};

TEST_F(RaceDriver, TwoPlayersRaceAndOnlyTheFirstIntoTheGoalWins) {
  auto first = Join();
  ASSERT_TRUE(first->EnterRace());
  EXPECT_LT(Distance(first->Get("GameManagerMultiPlayer.playObjRef")["position"], kSpawn1), 1.0);
  EXPECT_TRUE(first->Active("WaitingForAnotherPlayer"));
  EXPECT_FALSE(first->Active("DrivingControls"));

  auto second = Join();
  ASSERT_TRUE(second->EnterRace());
  EXPECT_LT(Distance(second->Get("GameManagerMultiPlayer.playObjRef")["position"], kSpawn2), 1.0);
  EXPECT_FALSE(second->Active("WaitingForAnotherPlayer"));

  // The second arrival starts the countdown on both; then the driving controls come up.
  for (Player* p : {first.get(), second.get()}) {
    ASSERT_TRUE(p->RunUntil([&] { return p->Active("DrivingControls"); }));
    EXPECT_EQ(p->Get("GameManagerMultiPlayer.countdownStarted"), true);
    EXPECT_FALSE(p->Active("WaitingForAnotherPlayer"));
    EXPECT_FALSE(p->Active("StartGameMultiplayer"));
    // Its own vehicle and the other player's copy.
    EXPECT_TRUE(p->RunUntil([&] { return p->Count("C1") == 1 && p->Count("C1 Opponent") == 1; }));
  }
  // Each shows the other's vehicle where it stands.
  json opponent = second->Send({{"cmd", "find"}, {"name", "C1 Opponent"}})["objects"][0];
  EXPECT_LT(Distance(opponent["position"], kSpawn1), 1.0) << opponent;
  opponent = first->Send({{"cmd", "find"}, {"name", "C1 Opponent"}})["objects"][0];
  EXPECT_LT(Distance(opponent["position"], kSpawn2), 1.0) << opponent;

  // A third player finds no open room: it waits alone in a new one.
  auto third = Join();
  ASSERT_TRUE(third->EnterRace());
  EXPECT_LT(Distance(third->Get("GameManagerMultiPlayer.playObjRef")["position"], kSpawn1), 1.0);
  EXPECT_TRUE(third->Active("WaitingForAnotherPlayer"));
  EXPECT_EQ(third->Count("C1 Opponent"), 0u);
  EXPECT_EQ(server_->stats().rooms, 2u);

  // The second player's vehicle goes into the goal first, then the first player's.
  second->Send({{"cmd", "teleport"}, {"name", "C1"}, {"position", {kGoal[0], kGoal[1], kGoal[2]}}});
  ASSERT_TRUE(second->RunUntil([&] { return !second->Active("Goal"); }));
  first->Send({{"cmd", "teleport"}, {"name", "C1"}, {"position", {kGoal[0], kGoal[1], kGoal[2]}}});
  ASSERT_TRUE(second->RunUntil([&] { return second->Active("LcObj"); }));
  ASSERT_TRUE(first->RunUntil([&] { return first->Active("LfObj"); }));
  EXPECT_FALSE(first->Active("Goal"));
  EXPECT_FALSE(first->Active("LcObj"));
  EXPECT_FALSE(second->Active("LfObj"));
  EXPECT_EQ(first->Get("GameManagerMultiPlayer.raceDecided"), true);
  for (Player* p : {first.get(), second.get()}) {
    EXPECT_EQ(p->Send({{"cmd", "prefs.get"}, {"key", "IsPlayingMultiPlayerMode"}})["value"], 0);
    EXPECT_FALSE(p->Active("DrivingControls"));
    // Behind the result nobody drives: the car's engine falls silent.
    EXPECT_EQ(p->Send({{"cmd", "call"}, {"target", "GameManagerMultiPlayer.ownCarDriven"}})["result"], false);
  }
  EXPECT_EQ(second->Get("GameManagerMultiPlayer.localScore"), 1);
  EXPECT_EQ(first->Get("GameManagerMultiPlayer.localScore"), 0);
}

TEST_F(RaceDriver, TheArrowKeysDriveTheRaceCarAndTheOtherPlayerSeesItGo) {
  auto first = Join();
  ASSERT_TRUE(first->EnterRace());
  auto second = Join();
  ASSERT_TRUE(second->EnterRace());
  for (Player* p : {first.get(), second.get()}) ASSERT_TRUE(p->RunUntil([&] { return p->Active("DrivingControls"); }));
  auto own = [](Player& p) { return p.Get("GameManagerMultiPlayer.playObjRef")["position"]; };
  auto opponent = [](Player& p) {
    json found = p.Send({{"cmd", "find"}, {"name", "C1 Opponent"}})["objects"];
    return found.empty() ? json() : found[0]["position"];
  };

  // The second player holds the up arrow, as on a keyboard, until the car has gone 5 m.
  second->Send({{"cmd", "input"}, {"key", "UpArrow"}, {"down", true}});
  ASSERT_TRUE(second->RunUntil([&] { return Distance(own(*second), kSpawn2) > 5; })) << own(*second);
  second->Send({{"cmd", "input"}, {"key", "UpArrow"}, {"down", false}});
  // States go out on the network's clock: the driver keeps playing while the other looks.
  EXPECT_TRUE(first->RunUntil([&] {
    second->Send({{"cmd", "frames"}, {"n", 2}});
    json seen = opponent(*first);
    return !seen.is_null() && Distance(seen, kSpawn2) > 5;
  })) << opponent(*first);
  // The first player's car has had no key and stands where it started.
  EXPECT_LT(Distance(own(*first), kSpawn1), 1.0) << own(*first);

  // And the other way round, with the letter keys.
  first->Send({{"cmd", "input"}, {"key", "W"}, {"down", true}});
  ASSERT_TRUE(first->RunUntil([&] { return Distance(own(*first), kSpawn1) > 5; })) << own(*first);
  first->Send({{"cmd", "input"}, {"key", "W"}, {"down", false}});
  EXPECT_TRUE(second->RunUntil([&] {
    first->Send({{"cmd", "frames"}, {"n", 2}});
    json seen = opponent(*second);
    return !seen.is_null() && Distance(seen, kSpawn1) > 5;
  })) << opponent(*second);
}

// The race has no fail page: a car that falls off the ramp starts again at its spawn point.
TEST_F(RaceDriver, ACarThatFallsOffTheRampStartsAgainAtItsSpawnPoint) {
  auto player = Join();
  ASSERT_TRUE(player->EnterRace());
  struct Case {
    const char* zone;
    double at[3];
  } cases[] = {{"FailZone", {681, 2188, 875}}, {"CatchVolume", {681, 2100, 760}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zone);
    player->Send({{"cmd", "teleport"}, {"name", "C1"}, {"position", {c.at[0], c.at[1], c.at[2]}}, {"rotation", {0, 0, 180}}});
    EXPECT_LT(Distance(player->Get("GameManagerMultiPlayer.playObjRef")["position"], c.at), 1.0);
    EXPECT_TRUE(player->RunUntil([&] { return Distance(player->Get("GameManagerMultiPlayer.playObjRef")["position"], kSpawn1) < 1.0; }))
        << player->Get("GameManagerMultiPlayer.playObjRef");
  }
  EXPECT_TRUE(player->Logged("C1 fell off the ramp and starts again"));
  EXPECT_FALSE(player->Active("LfObj"));
  EXPECT_EQ(player->Scene(), "GameManagerMultiPlayer");
  json errors = player->Send({{"cmd", "log"}})["lines"];
  for (auto& l : errors) EXPECT_NE(l["level"], "error") << l["text"];
}

TEST_F(RaceDriver, APlayerLeavingTheRaceShowsTheToastToTheOther) {
  auto first = Join();
  ASSERT_TRUE(first->EnterRace());
  auto second = Join();
  ASSERT_TRUE(second->EnterRace());
  // The opponent must have appeared before the other player leaves, or the later wait for a count
  // of 0 would pass without showing anything.
  ASSERT_TRUE(first->RunUntil([&] { return first->Count("C1 Opponent") == 1; }));

  second->Send({{"cmd", "click"}, {"name", "homemultiplayer"}});
  ASSERT_TRUE(second->RunUntil([&] { return second->Scene() == "Menu"; }));
  EXPECT_EQ(second->Send({{"cmd", "prefs.get"}, {"key", "IsPlayingMultiPlayerMode"}})["value"], 0);
  ASSERT_TRUE(first->RunUntil([&] {
    // The whole list is searched, since other toasts may come before or after this one.
    auto t = first->Toasts();
    return std::find(t.begin(), t.end(), "One of the player has left the game") != t.end();
  }));
  // The leaver's vehicle goes with them; the race scene stays open.
  EXPECT_TRUE(first->RunUntil([&] { return first->Count("C1 Opponent") == 0; }));
  EXPECT_EQ(first->Scene(), "GameManagerMultiPlayer");
}

}  // namespace

namespace {

TEST_F(RaceDriver, ALostRoomServerGivesTheToastAndTheRaceSceneStaysOpen) {
  auto first = Join();
  ASSERT_TRUE(first->EnterRace());
  // Nobody else had joined this race, yet losing the server brings up the same message as a
  // departing player.
  server_->Stop();
  ASSERT_TRUE(first->RunUntil([&] {
    auto t = first->Toasts();
    return std::find(t.begin(), t.end(), "One of the player has left the game") != t.end();
  }));
  EXPECT_EQ(first->Scene(), "GameManagerMultiPlayer");
}

}  // namespace

namespace {

// The other player is a bare peer here, so the test says exactly what arrives at the game.
TEST_F(RaceDriver, TheGameRunsOnlyItsOwnCallsAndShrugsOffTheRest) {
  auto game = Join();
  ASSERT_TRUE(game->EnterRace());
  RoomPeer other(server_->port());
  ASSERT_TRUE(other.Hello());
  ASSERT_TRUE(other.CreateRoom(2));
  ASSERT_TRUE(other.LoadAndReady("GameManagerMultiPlayer"));
  RoomPeer::Message m;
  ASSERT_TRUE(other.WaitFor(room::Msg::Instantiated, &m));
  room::Reader r = m.Body();
  r.U32();
  uint32_t vehicle = r.U32();
  EXPECT_EQ(r.Str(), "C1");

  auto call = [&](uint32_t view, const std::string& method, std::vector<float> args = {}) {
    room::Writer w(room::Msg::Call);
    w.U32(other.roomId).U32(view).Str(method).U8(static_cast<uint8_t>(args.size())).Floats(args.data(), int(args.size()));
    other.Send(w);
  };
  const uint64_t droppedBefore = server_->stats().dropped;
  call(vehicle, "Explode");  // not a call the race makes on another player's vehicle
  call(1, "ShowLC");  // an operation of the scene, but not a call of the race
  call(vehicle, "Respawn", {681, 2359, 466});
  call(1, "StartCountDown");
  room::Writer tank(room::Msg::Instantiate);
  float pos[3] = {0, 0, 0}, rot[4] = {0, 0, 0, 1};
  tank.U32(other.roomId).U32(other.actor * room::kViewsPerPlayer + 1).Str("Tank").Floats(pos, 3).Floats(rot, 4);
  other.Send(tank);

  ASSERT_TRUE(game->RunUntil([&] {
    other.Service(0);
    return game->Active("DrivingControls");
  }));
  const double respawnedAt[] = {681, 2359, 466};
  EXPECT_LT(Distance(game->Get("GameManagerMultiPlayer.playObjRef")["position"], respawnedAt), 2.0);
  EXPECT_FALSE(game->Logged("Explode")) << "the room server keeps it from the game";
  EXPECT_GE(server_->stats().dropped, droppedBefore + 1);
  EXPECT_TRUE(game->Logged("dropped the call ShowLC on GameManagerMultiPlayer"));
  EXPECT_TRUE(game->Logged("no template Tank"));
  EXPECT_FALSE(game->Active("LcObj"));
  EXPECT_EQ(game->Scene(), "GameManagerMultiPlayer");
}

}  // namespace
