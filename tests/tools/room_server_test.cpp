// The room server against bare peers on loopback: the handshake, rooms, relays, and what it does
// with packets nobody should send.
#include "room_server.h"

#include <gtest/gtest.h>

#include <memory>
#include <chrono>
#include <cstring>
#include <mutex>
#include <random>
#include <vector>

#include "support/room_peer.h"

using room::Msg;
using room::Writer;

namespace {

class RoomServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RoomServer::Settings s;
    s.gameVersion = "1";
    s.log = [this](const std::string& line) {
      std::lock_guard<std::mutex> lock(mu);
      log.push_back(line);
    };
    server = std::make_unique<RoomServer>(s);
    ASSERT_TRUE(server->Start("127.0.0.1", 0));
    ASSERT_GT(server->port(), 0);
  }
  std::unique_ptr<RoomPeer> Peer() {
    auto p = std::make_unique<RoomPeer>(server->port());
    EXPECT_TRUE(p->Connected());
    return p;
  }
  std::unique_ptr<RoomPeer> InRoom(const std::string& scene = "GameManagerMultiPlayer") {
    auto p = Peer();
    EXPECT_TRUE(p->Hello());
    EXPECT_TRUE(p->CreateRoom(2));
    EXPECT_TRUE(p->LoadAndReady(scene));
    return p;
  }
  std::size_t LogLines() {
    std::lock_guard<std::mutex> lock(mu);
    return log.size();
  }
  std::unique_ptr<RoomServer> server;
  std::mutex mu;
  std::vector<std::string> log;
};

TEST_F(RoomServerTest, AnotherGameVersionIsRefusedWithTheReason) {
  auto p = Peer();
  Writer w(Msg::Hello);
  w.Str("0.9");
  p->Send(w);
  RoomPeer::Message m;
  ASSERT_TRUE(p->WaitFor(Msg::Refused, &m));
  EXPECT_EQ(m.Body().Str(), "game version 0.9 does not match the server's 1");
  EXPECT_TRUE(p->RunUntil([&] { return p->Disconnected(); }));
}

TEST_F(RoomServerTest, JoinOrCreateFillsOneRoomBeforeOpeningTheNext) {
  auto a = Peer(), b = Peer(), c = Peer();
  for (auto* p : {a.get(), b.get(), c.get()}) ASSERT_TRUE(p->Hello());
  // With no room yet a random join fails.
  a->Send(Writer(Msg::JoinRandom));
  ASSERT_TRUE(a->WaitFor(Msg::JoinFailed));
  // Both ask to create at once: the second create joins the first's room.
  Writer create(Msg::CreateRoom);
  create.U8(2);
  a->Send(create);
  b->Send(create);
  RoomPeer::Message ja, jb;
  ASSERT_TRUE(a->WaitFor(Msg::Joined, &ja));
  ASSERT_TRUE(b->WaitFor(Msg::Joined, &jb));
  uint32_t roomA = ja.Body().U32(), roomB = jb.Body().U32();
  EXPECT_EQ(roomA, roomB);
  EXPECT_EQ(server->stats().rooms, 1u);
  // The room is full: a third player is put into a room of its own.
  c->Send(create);
  RoomPeer::Message jc;
  ASSERT_TRUE(c->WaitFor(Msg::Joined, &jc));
  EXPECT_NE(jc.Body().U32(), roomA);
  EXPECT_EQ(server->stats().rooms, 2u);
}

TEST_F(RoomServerTest, AClosedRoomTakesNobodyAndTheMasterPassesOnWhenItLeaves) {
  auto a = Peer(), b = Peer(), c = Peer();
  for (auto* p : {a.get(), b.get(), c.get()}) ASSERT_TRUE(p->Hello());
  ASSERT_TRUE(a->CreateRoom(3));
  ASSERT_TRUE(b->CreateRoom(3));
  RoomPeer::Message joined;
  ASSERT_TRUE(a->WaitFor(Msg::PlayerEntered, &joined));
  EXPECT_EQ(joined.Body().U32(), b->actor);

  Writer flags(Msg::SetRoomFlags);
  flags.U32(a->roomId).U8(0).U8(0);
  a->Send(flags);
  ASSERT_TRUE(b->WaitFor(Msg::RoomFlags));
  c->Send(Writer(Msg::JoinRandom));
  EXPECT_TRUE(c->WaitFor(Msg::JoinFailed));

  a->Send(Writer(Msg::LeaveRoom));
  RoomPeer::Message left;
  ASSERT_TRUE(b->WaitFor(Msg::PlayerLeft, &left));
  room::Reader r = left.Body();
  EXPECT_EQ(r.U32(), a->actor);
  EXPECT_EQ(r.U32(), b->actor) << "the one left is the master now";
}

TEST_F(RoomServerTest, CallsGoToEveryoneInOneOrderAndObjectsReachLateComers) {
  auto a = InRoom();
  // a's vehicle, before b has come in: kept for b.
  Writer inst(Msg::Instantiate);
  float pos[3] = {677, 2358.38f, 471.8f}, rot[4] = {0, 0, 0, 1};
  inst.U32(a->roomId).U32(a->actor * room::kViewsPerPlayer + 1).Str("C1").Floats(pos, 3).Floats(rot, 4);
  a->Send(inst);

  auto b = Peer();
  ASSERT_TRUE(b->Hello());
  ASSERT_TRUE(b->CreateRoom(2));
  EXPECT_EQ(b->roomId, a->roomId);
  ASSERT_TRUE(b->LoadAndReady("GameManagerMultiPlayer"));
  RoomPeer::Message got;
  ASSERT_TRUE(b->WaitFor(Msg::Instantiated, &got));
  room::Reader r = got.Body();
  EXPECT_EQ(r.U32(), a->actor);
  EXPECT_EQ(r.U32(), a->actor * room::kViewsPerPlayer + 1);
  EXPECT_EQ(r.Str(), "C1");

  for (auto* caller : {b.get(), a.get()}) {
    Writer call(Msg::Call);
    call.U32(caller->roomId).U32(2).Str("DisableCollider").U8(0);
    caller->Send(call);
    ASSERT_TRUE(caller->WaitFor(Msg::Called));
  }
  // Both see b's call first, then a's, the caller included.
  for (auto* p : {a.get(), b.get()}) {
    p->RunUntil([&] {
      int n = 0;
      for (auto& m : p->received) n += m.type == Msg::Called;
      return n == 2;
    });
    std::vector<uint32_t> senders;
    for (auto& m : p->received)
      if (m.type == Msg::Called) senders.push_back(m.Body().U32());
    EXPECT_EQ(senders, (std::vector<uint32_t>{b->actor, a->actor}));
  }

  Writer score(Msg::AddScore);
  score.U32(a->roomId).I32(1);
  a->Send(score);
  RoomPeer::Message s;
  ASSERT_TRUE(b->WaitFor(Msg::Score, &s));
  room::Reader sr = s.Body();
  EXPECT_EQ(sr.U32(), a->actor);
  EXPECT_EQ(sr.I32(), 1);
}

TEST_F(RoomServerTest, PacketsNobodyShouldSendAreDroppedAndLoggedAndTheServerCarriesOn) {
  auto a = InRoom();
  auto b = InRoom();
  ASSERT_EQ(a->roomId, b->roomId);
  auto other = InRoom();  // a room of its own
  ASSERT_NE(other->roomId, a->roomId);
  auto stranger = Peer();  // never said hello

  std::vector<uint8_t> oversized(2000, 0x48);
  oversized[0] = static_cast<uint8_t>(Msg::Call);
  Writer wrongRoom(Msg::Call);
  wrongRoom.U32(a->roomId).U32(1).Str("StartCountDown").U8(0);
  Writer notMine(Msg::State);
  room::Pose pose;
  notMine.U32(a->roomId).U32(b->actor * room::kViewsPerPlayer + 1).PoseOf(pose);
  Writer badName(Msg::Call);
  badName.U32(a->roomId).U32(1).Str("Start\nCountDown").U8(0);
  Writer tooManyArgs(Msg::Call);
  tooManyArgs.U32(a->roomId).U32(1).Str("Respawn").U8(200);
  Writer truncated(Msg::Instantiate);
  truncated.U32(a->roomId).U32(a->actor * room::kViewsPerPlayer + 2);
  Writer trailing(Msg::LeaveRoom);
  trailing.U8(7);
  Writer stateOnReliable(Msg::State);
  stateOnReliable.U32(a->roomId).U32(a->actor * room::kViewsPerPlayer + 1).PoseOf(pose);
  std::vector<uint8_t> nan = notMine.bytes();
  nan[9] = nan[10] = nan[11] = nan[12] = 0xff;

  uint64_t before = server->stats().dropped;
  a->SendRaw(oversized);
  a->SendRaw({});
  a->SendRaw({0xee, 1, 2, 3});
  other->Send(wrongRoom);
  a->Send(notMine, room::kStateChannel);
  a->SendRaw(nan, room::kStateChannel, false);
  a->Send(badName);
  a->Send(tooManyArgs);
  a->Send(truncated);
  a->Send(trailing);
  a->SendRaw(stateOnReliable.bytes(), room::kReliableChannel, true);
  stranger->Send(wrongRoom);
  a->RunUntil([&] { return server->stats().dropped >= before + 12; });
  EXPECT_EQ(server->stats().dropped, before + 12);
  EXPECT_GE(LogLines(), 12u);

  // None of it reached the room, and the room still works.
  Writer good(Msg::Call);
  good.U32(a->roomId).U32(1).Str("StartCountDown").U8(0);
  a->Send(good);
  RoomPeer::Message m;
  ASSERT_TRUE(b->WaitFor(Msg::Called, &m));
  room::Reader r = m.Body();
  r.U32();
  r.U32();
  EXPECT_EQ(r.Str(), "StartCountDown");
  for (auto& msg : b->received) EXPECT_NE(msg.type, Msg::StateOf);
  EXPECT_TRUE(a->Connected() && !a->Disconnected());
}

TEST_F(RoomServerTest, APlayerThatDropsLeavesItsRoomAndItsObjects) {
  auto a = InRoom();
  auto b = InRoom();
  Writer inst(Msg::Instantiate);
  float pos[3] = {0, 0, 0}, rot[4] = {0, 0, 0, 1};
  inst.U32(b->roomId).U32(b->actor * room::kViewsPerPlayer + 1).Str("C1").Floats(pos, 3).Floats(rot, 4);
  b->Send(inst);
  ASSERT_TRUE(a->WaitFor(Msg::Instantiated));
  uint32_t gone = b->actor;
  b.reset();  // gone without a word
  RoomPeer::Message left;
  ASSERT_TRUE(a->WaitFor(Msg::PlayerLeft, &left));
  EXPECT_EQ(left.Body().U32(), gone);
  // A newcomer is not shown the leaver's vehicle.
  auto c = InRoom();
  EXPECT_EQ(c->roomId, a->roomId);
  c->RunUntil([] { return false; }, 0.2);
  for (auto& m : c->received) EXPECT_NE(m.type, Msg::Instantiated);
}

}  // namespace

namespace {

// Peers that send whatever comes to mind — random bytes, real messages with random fields, on
// either channel — and vanish mid-way, while one well-behaved room keeps racing.
TEST_F(RoomServerTest, SoakWithMisbehavingPeersKeepsServingTheGoodRoom) {
  auto a = InRoom();
  auto b = InRoom();
  ASSERT_EQ(a->roomId, b->roomId);
  std::mt19937 rng(1234);
  auto byte = [&] { return static_cast<uint8_t>(rng() & 0xff); };
  std::vector<std::unique_ptr<RoomPeer>> rogues;
  int goodCalls = 0;
  b->onMessage = [&](const RoomPeer::Message& m) { goodCalls += m.type == Msg::Called; };
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
  int rounds = 0;
  while (std::chrono::steady_clock::now() < end) {
    ++rounds;
    if (rogues.size() < 12) {
      auto r = std::make_unique<RoomPeer>(server->port());
      if (rng() % 2) {
        Writer hello(Msg::Hello);
        hello.Str("1");
        r->Send(hello);
      }
      if (rng() % 2) {
        Writer create(Msg::CreateRoom);
        create.U8(static_cast<uint8_t>(rng() % 4));
        r->Send(create);
      }
      rogues.push_back(std::move(r));
    }
    for (auto& r : rogues) {
      std::vector<uint8_t> junk(rng() % 1500);
      for (auto& c : junk) c = byte();
      // Mostly message types the server knows, so the fields behind them get read.
      if (!junk.empty() && rng() % 4) junk[0] = static_cast<uint8_t>(1 + rng() % 11);
      if (!junk.empty() && junk.size() > 5 && rng() % 2) std::memcpy(&junk[1], &a->roomId, 4);
      r->SendRaw(junk, rng() % 2, rng() % 2);
      r->Service(0);
    }
    if (rng() % 5 == 0) rogues.erase(rogues.begin() + rng() % rogues.size());  // gone without a word
    Writer call(Msg::Call);
    call.U32(a->roomId).U32(1).Str("StartCountDown").U8(0);
    a->Send(call);
    a->Service(0);
    b->Service(0);
  }
  rogues.clear();
  ASSERT_TRUE(b->RunUntil([&] { return goodCalls == rounds; }, 5)) << goodCalls << " of " << rounds;
  EXPECT_GT(server->stats().dropped, 100u) << rounds << " rounds; " << (log.empty() ? "" : log.back());
  auto late = InRoom();  // still taking players
  EXPECT_NE(late->roomId, 0u);
}

}  // namespace
