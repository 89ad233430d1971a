// The game's side of the room service, in this process, against the real room server and a
// bare peer playing the other client.
#include "platform/multiplayer/multiplayer_service.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/core/scene_manager.h"
#include "platform/multiplayer/network_view.h"
#include "room_server.h"
#include "support/room_peer.h"

using room::Msg;
using room::Writer;

namespace {

// Counts what the service reports, so a test can wait for an exact number of callbacks and also
// see that one did not come. The service holds it by pointer from SetUp to TearDown. Only the last
// disconnect's cause is kept.
struct Reports : MultiplayerCallbacks {
  int connected = 0, joinFailed = 0, joined = 0, entered = 0, left = 0, disconnected = 0;
  std::string cause;
  void OnConnectedToMaster() override { ++connected; }
  void OnJoinRandomFailed(const std::string&) override { ++joinFailed; }
  void OnJoinedRoom() override { ++joined; }
  void OnPlayerEnteredRoom(int) override { ++entered; }
  void OnPlayerLeftRoom(int) override { ++left; }
  void OnDisconnected(const std::string& c) override {
    ++disconnected;
    cause = c;
  }
};

class MultiplayerServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Get().Reset();
    Log::SetEcho(false);
    RoomServer::Settings s;
    s.log = [](const std::string&) {};
    server = std::make_unique<RoomServer>(s);
    // Port 0 lets the system pick a free port, so the real one can be read from port() only once
    // Start has succeeded.
    ASSERT_TRUE(server->Start("127.0.0.1", 0));
    ASSERT_TRUE(MultiplayerService::SetServerAddress("127.0.0.1:" + std::to_string(server->port())));
    MultiplayerService::AddCallbacks(&reports);
    // Opening this scene builds the one networked object that both sides call. Its handler writes
    // into the fixture, so the scene has to be gone before the fixture is; TearDown resets the
    // engine for that.
    SceneManager::Register("Race", 0, [this](Scene&) {
      auto* view = GameObject::Create("Manager")->AddComponent<NetworkView>();
      view->SetViewID(1);
      view->RegisterRpc("StartCountDown", [this](const std::vector<float>& args, int sender) {
        ++countdowns;
        lastArgs = args;
        lastSender = sender;
      });
    });
    SceneManager::Register("Lobby", 1, [](Scene&) {});
    SceneManager::LoadScene("Lobby");
    Engine::Get().Step(1);
  }
  // The callbacks go first, so the disconnect made here is not counted in `reports`. The server is
  // a member and is still running while the client disconnects.
  void TearDown() override {
    MultiplayerService::RemoveCallbacks(&reports);
    MultiplayerService::Disconnect();
    Engine::Get().Reset();
  }
  // Frames with real time passing, until `done`.
  bool RunUntil(const std::function<bool()>& done, RoomPeer* peer = nullptr, double seconds = 8) {
    // The limit is in real time, not in frames: messages travel through real sockets and do not
    // follow the engine's clock.
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      if (done()) return true;
      Engine::Get().Step(1);
      // The peer shares this thread and is serviced once a frame here. A wait that depends on it
      // sending or receiving has to pass it in.
      if (peer) peer->Service(0);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The last frame before the limit may have made the condition true, so it is asked once more.
    return done();
  }
  // This client in a room with the race scene open, and a bare peer in the same room.
  std::unique_ptr<RoomPeer> RaceWithPeer() {
    // The version has to equal the server's, which is "1"; with "2" the server ends the
    // connection.
    EXPECT_TRUE(MultiplayerService::ConnectUsingSettings("1"));
    EXPECT_TRUE(RunUntil([] { return MultiplayerService::IsConnected(); }));
    MultiplayerService::JoinRandomRoom();
    // The server is new and has no rooms, so joining a random one must fail once before this
    // client creates its own.
    EXPECT_TRUE(RunUntil([&] { return reports.joinFailed == 1; }));
    MultiplayerService::CreateRoom(2);
    EXPECT_TRUE(RunUntil([] { return MultiplayerService::InRoom(); }));
    EXPECT_TRUE(MultiplayerService::IsMasterClient());
    MultiplayerService::LoadLevel("Race");
    EXPECT_TRUE(RunUntil([] { return SceneManager::ActiveSceneName() == "Race"; }));
    auto peer = std::make_unique<RoomPeer>(server->port());
    EXPECT_TRUE(peer->Hello());
    // With a room of two still open, the peer's request puts it there instead of making a second
    // room; the player count of 2 below depends on this.
    EXPECT_TRUE(peer->CreateRoom(2));
    EXPECT_TRUE(peer->LoadAndReady("Race"));
    EXPECT_TRUE(RunUntil([&] { return MultiplayerService::PlayerCount() == 2; }, peer.get()));
    // One entry only, the peer's: this client's own arrival is told by OnJoinedRoom and not
    // counted here.
    EXPECT_EQ(reports.entered, 1);
    return peer;
  }
  std::unique_ptr<RoomServer> server;
  Reports reports;
  // Written by the StartCountDown handler of the Race scene, which runs for calls of the peer and
  // of this client alike.
  int countdowns = 0, lastSender = 0;
  std::vector<float> lastArgs;
};

TEST_F(MultiplayerServiceTest, OnlyCallsAScriptRegisteredRunAndTheRestAreDroppedAndLogged) {
  auto peer = RaceWithPeer();
  // Log lines from before this point are left out of the search, so earlier output cannot satisfy
  // the checks below.
  std::size_t logFrom = Log::Count();
  // Writes a call by hand in the order it travels: room, view, method name, one byte for the
  // number of arguments, then the floats. This lets the peer send names and views the game would
  // not.
  auto call = [&](uint32_t view, const std::string& method, std::vector<float> args) {
    Writer w(Msg::Call);
    w.U32(peer->roomId).U32(view).Str(method).U8(static_cast<uint8_t>(args.size())).Floats(args.data(), int(args.size()));
    peer->Send(w);
  };
  // The two bad calls go ahead of the good one. When the good one has been counted, the others
  // have already been handled, so their log lines can be checked without another wait.
  call(1, "Evil", {});
  call(777, "StartCountDown", {});
  call(1, "StartCountDown", {1, 2, 3});
  ASSERT_TRUE(RunUntil([&] { return countdowns == 1; }, peer.get()));
  EXPECT_EQ(lastArgs, (std::vector<float>{1, 2, 3}));
  EXPECT_EQ(lastSender, int(peer->actor));
  EXPECT_TRUE(Log::Contains("dropped the call Evil on Manager", logFrom));
  EXPECT_TRUE(Log::Contains("dropped the call StartCountDown for unknown object 777", logFrom));

  // The call of this client comes back through the room, like everyone else's.
  GameObject::Find("Manager")->GetComponent<NetworkView>()->RPC("StartCountDown");
  ASSERT_TRUE(RunUntil([&] { return countdowns == 2; }, peer.get()));
  EXPECT_EQ(lastSender, MultiplayerService::LocalActor());
}

TEST_F(MultiplayerServiceTest, ObjectsOfTheOtherPlayerAreBuiltByTemplateAndGoWhenItLeaves) {
  std::vector<std::pair<std::string, bool>> built;
  // Builds the objects of both players. The factory adds no network components, so those looked up
  // below are put on by the service.
  MultiplayerService::SetTemplateFactory([&](const std::string& name, const Vector3& p, const Quaternion&, bool mine) {
    built.emplace_back(name, mine);
    GameObject* g = GameObject::Create(name + (mine ? "" : " Opponent"));
    g->transform.SetPosition(p);
    return g;
  });
  auto peer = RaceWithPeer();
  GameObject* own = MultiplayerService::Instantiate("C1", {677, 10, 0}, Quaternion::identity());
  ASSERT_NE(own, nullptr);
  EXPECT_TRUE(own->GetComponent<NetworkView>()->isMine);
  // The peer has to hear of this client's object too, not just the local scene.
  ASSERT_TRUE(RunUntil([&] {
    for (auto& m : peer->received)
      if (m.type == Msg::Instantiated) return true;
    return false;
  }, peer.get()));

  Writer inst(Msg::Instantiate);
  float pos[3] = {685, 10, 0}, rot[4] = {0, 0, 0, 1};
  // A player's view numbers start at its actor number times kViewsPerPlayer; actor 2 would use 2 *
  // kViewsPerPlayer + 1 here. The rotation is written x, y, z, w, so 0, 0, 0, 1 is no turn.
  inst.U32(peer->roomId).U32(peer->actor * room::kViewsPerPlayer + 1).Str("C2").Floats(pos, 3).Floats(rot, 4);
  peer->Send(inst);
  ASSERT_TRUE(RunUntil([] { return GameObject::Find("C2 Opponent") != nullptr; }, peer.get()));
  // Exactly two entries: this client's own object is not built a second time when the room
  // announces it.
  EXPECT_EQ(built, (std::vector<std::pair<std::string, bool>>{{"C1", true}, {"C2", false}}));
  GameObject* copy = GameObject::Find("C2 Opponent");
  EXPECT_FALSE(copy->GetComponent<NetworkView>()->isMine);
  EXPECT_NE(copy->GetComponent<NetworkTransformSync>(), nullptr);

  // Destroying the peer is how the other player leaves. The callback and the object's removal are
  // waited for separately, as they need not fall in the same frame.
  peer.reset();
  ASSERT_TRUE(RunUntil([&] { return reports.left == 1; }));
  EXPECT_TRUE(RunUntil([] { return GameObject::Find("C2 Opponent") == nullptr; }));
  EXPECT_TRUE(MultiplayerService::IsMasterClient());
  EXPECT_EQ(MultiplayerService::PlayerCount(), 1);
  // The factory holds a reference to the local `built`, so it is taken out before that goes.
  MultiplayerService::SetTemplateFactory(nullptr);
}

// The other player's copy is drawn turned the way its owner says, whatever the heading: at its
// instantiation and in every state that follows.
TEST_F(MultiplayerServiceTest, TheOtherPlayersCopyIsDrawnWithTheHeadingItWasSent) {
  MultiplayerService::SetTemplateFactory([](const std::string& name, const Vector3& p, const Quaternion& r, bool mine) {
    GameObject* g = GameObject::Create(name + (mine ? "" : " Opponent"));
    g->transform.SetPosition(p);
    g->transform.SetRotation(r);
    return g;
  });
  auto peer = RaceWithPeer();
  // The expected direction is worked out without quaternions, so a mistake in their use cannot
  // hide: 0 gives +z, 90 gives +x and -90 gives -x.
  auto headingOf = [](float degrees) {
    float a = degrees * Mathf::Deg2Rad;
    return Vector3{std::sin(a), 0, std::cos(a)};  // from +z towards +x
  };
  auto gap = [](const Vector3& a, const Vector3& b) {
    // Rounding can bring the dot product of two equal directions just above 1, where acos gives
    // NaN and every comparison with the limit fails; hence the clamp.
    return std::acos(std::clamp(Vector3::Dot(a.normalized(), b.normalized()), -1.0f, 1.0f)) * Mathf::Rad2Deg;
  };

  Quaternion facingRight = Quaternion::Euler(0, 90, 0);
  Writer inst(Msg::Instantiate);
  uint32_t view = peer->actor * room::kViewsPerPlayer + 1;
  float pos[3] = {685, 10, 0}, rot[4] = {facingRight.x, facingRight.y, facingRight.z, facingRight.w};
  inst.U32(peer->roomId).U32(view).Str("C1").Floats(pos, 3).Floats(rot, 4);
  peer->Send(inst);
  ASSERT_TRUE(RunUntil([] { return GameObject::Find("C1 Opponent") != nullptr; }, peer.get()));
  Ref<GameObject> copy = GameObject::Find("C1 Opponent");
  EXPECT_LT(gap(copy->transform.forward(), headingOf(90)), 3.0f);

  // States at 20 a second, each heading held for a while; the copy comes round to each.
  double sent = 0;
  // The turns differ in size and cross the half circle: 180 to -90 is a quarter turn, and 30 to
  // -135 is 165 degrees.
  for (float heading : {0.0f, 90.0f, 180.0f, -90.0f, 30.0f, -135.0f}) {
    SCOPED_TRACE(heading);
    Quaternion r = Quaternion::Euler(0, heading, 0);
    room::Pose pose;
    float p[3] = {685, 10, 0}, q[4] = {r.x, r.y, r.z, r.w};
    std::copy(p, p + 3, pose.position);
    std::copy(q, q + 4, pose.rotation);
    // Called on every frame but sends only when 0.05 s have passed. Each state is stamped when it
    // goes out, so repeats of one heading still differ in time.
    auto send = [&] {
      double now = MultiplayerService::Clock();
      if (now - sent < 0.05) return;
      sent = now;
      pose.time = now;
      Writer w(Msg::State);
      w.U32(peer->roomId).U32(view).PoseOf(pose);
      peer->Send(w, room::kStateChannel);
    };
    EXPECT_TRUE(RunUntil([&] {
      send();
      return copy && gap(copy->transform.forward(), headingOf(heading)) < 3.0f;
    }, peer.get()));
    // And the drawn copy's forward, not only its rotation: the body faces where it goes.
    ASSERT_TRUE(copy);
    EXPECT_LT(gap(copy->transform.TransformDirection(Vector3::forward()), headingOf(heading)), 3.0f);
  }
  MultiplayerService::SetTemplateFactory(nullptr);
}

// Connecting returns true even with the wrong version, because the refusal comes later from the
// server. The test therefore waits for the callback and checks that no connection was reported
// before it.
TEST_F(MultiplayerServiceTest, AnotherVersionIsReportedAsADisconnectWithTheServersReason) {
  ASSERT_TRUE(MultiplayerService::ConnectUsingSettings("2"));
  ASSERT_TRUE(RunUntil([&] { return reports.disconnected == 1; }));
  EXPECT_EQ(reports.connected, 0);
  EXPECT_EQ(reports.cause, "game version 2 does not match the server's 1");
  EXPECT_FALSE(MultiplayerService::IsConnected());
}

TEST_F(MultiplayerServiceTest, AServerThatGoesAwayIsReportedAsADisconnect) {
  auto peer = RaceWithPeer();
  server->Stop();
  // No peer is passed, as it has lost the same server. Ten seconds instead of eight leave more
  // time for the silence to be noticed.
  ASSERT_TRUE(RunUntil([&] { return reports.disconnected == 1; }, nullptr, 10));
  EXPECT_EQ(reports.cause, "lost the connection to the room server");
  EXPECT_FALSE(MultiplayerService::InRoom());
}

}  // namespace

namespace {

// This client's own count stops at the ends of 32 bits as the server's does, and the other
// player sees the same figure.
TEST_F(MultiplayerServiceTest, TheOwnScoreStopsAtTheEndsOfThirtyTwoBits) {
  auto peer = RaceWithPeer();
  const int me = MultiplayerService::LocalActor();
  MultiplayerService::AddScore(2147483647);
  // The sum would be 4294967294, beyond a signed 32-bit number, so the count stays at 2147483647.
  MultiplayerService::AddScore(2147483647);
  EXPECT_EQ(MultiplayerService::GetScore(me), 2147483647);
  // Reads all the score messages the peer has had so far, oldest first. The first 32 bits of each
  // are skipped and the signed figure after them is kept.
  auto scores = [&] {
    std::vector<int> out;
    for (auto& m : peer->received)
      if (m.type == Msg::Score) {
        room::Reader r = m.Body();
        r.U32();
        out.push_back(r.I32());
      }
    return out;
  };
  // Two messages are expected although the second addition changed nothing.
  ASSERT_TRUE(RunUntil([&] { return scores().size() == 2; }, peer.get()));
  int seen = scores().back();
  EXPECT_EQ(seen, 2147483647);
  // Written as a subtraction because 2147483648 does not fit an int. From the upper end the first
  // addition gives -1, the second would pass the lower end and stops there, and the third leaves
  // it there.
  MultiplayerService::AddScore(-2147483647 - 1);
  MultiplayerService::AddScore(-2147483647 - 1);
  MultiplayerService::AddScore(-2147483647 - 1);
  EXPECT_EQ(MultiplayerService::GetScore(me), -2147483647 - 1);
}

}  // namespace

namespace {

// A call of more arguments than travel is not sent cut short (it would arrive as another call);
// sixteen travel whole.
TEST_F(MultiplayerServiceTest, ACallOfSeventeenArgumentsIsNotSentAndSixteenArriveWhole) {
  auto peer = RaceWithPeer();
  std::size_t logFrom = Log::Count();
  std::vector<float> seventeen;
  // The values run 0.5, 1.5 and so on to 16.5, all different, so a lost or shifted argument shows
  // in the comparison with `sixteen`.
  for (int i = 0; i < 17; ++i) seventeen.push_back(0.5f + i);
  const std::vector<float> sixteen(seventeen.begin(), seventeen.begin() + 16);
  NetworkView* manager = GameObject::Find("Manager")->GetComponent<NetworkView>();
  manager->RPC("StartCountDown", seventeen);
  manager->RPC("StartCountDown", sixteen);
  auto callsAtPeer = [&] {
    int n = 0;
    for (auto& m : peer->received) n += m.type == Msg::Called;
    return n;
  };
  // The sixteen's call came after the seventeen's: once it is here, the other never comes.
  ASSERT_TRUE(RunUntil([&] { return countdowns == 1 && callsAtPeer() == 1; }, peer.get()));
  EXPECT_EQ(lastArgs, sixteen);
  EXPECT_EQ(countdowns, 1);
  EXPECT_EQ(callsAtPeer(), 1);
  EXPECT_TRUE(Log::Contains("the call StartCountDown has 17 arguments, more than 16; not sent", logFrom));
}

}  // namespace
