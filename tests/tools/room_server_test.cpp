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

// Starts a room server on loopback and talks to it through bare peers that can send well-formed
// messages or raw bytes. InRoom takes a peer through hello, create and scene ready, and since a
// create fills a waiting room first, two calls in a row give two players in one room. Tests then
// send messages from one peer, read what the other receives, and compare the server's count of
// dropped packets. The server handles a peer's packets in order, so a later valid message marks
// the point where the earlier ones are dealt with. The log is filled by the server's callback and
// is guarded by a mutex.
class RoomServerTest : public ::testing::Test {
 protected:
  // Version "1" is the one a peer's hello has to name. Port 0 lets the system choose, and the
  // peers ask the server which port it got.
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
  // Connected but not yet greeted, so a test can try what happens before or instead of a proper
  // hello.
  std::unique_ptr<RoomPeer> Peer() {
    auto p = std::make_unique<RoomPeer>(server->port());
    EXPECT_TRUE(p->Connected());
    return p;
  }
  // The steps depend on each other in this order: a room needs a hello, and the room's objects are
  // sent once the scene is ready. A third call finds the first room of two full and opens another.
  std::unique_ptr<RoomPeer> InRoom(const std::string& scene = "GameManagerMultiPlayer") {
    auto p = Peer();
    EXPECT_TRUE(p->Hello());
    EXPECT_TRUE(p->CreateRoom(2));
    EXPECT_TRUE(p->LoadAndReady(scene));
    return p;
  }
  // Serves `p` until the server has dropped `n` more packets than `before`.
  bool DroppedReaches(RoomPeer& p, uint64_t before, uint64_t n) {
    // The count covers the whole server, so other peers' dropped packets add to it as well. Take
    // `before` ahead of sending.
    return p.RunUntil([&] { return server->stats().dropped >= before + n; });
  }
  // Writes room, view, method, the number of arguments in one byte, then the arguments. The number
  // is not held to the server's limit, so a test can go past it.
  static Writer Call(const RoomPeer& from, uint32_t view, const std::string& method, const std::vector<float>& args = {}) {
    Writer w(Msg::Call);
    w.U32(from.roomId).U32(view).Str(method).U8(static_cast<uint8_t>(args.size())).Floats(args.data(), int(args.size()));
    return w;
  }
  // Places the object at the origin without rotation, for tests where the id and its owner matter
  // and the place does not.
  static Writer Instantiate(const RoomPeer& from, uint32_t view, const std::string& tmpl = "C1") {
    float pos[3] = {0, 0, 0}, rot[4] = {0, 0, 0, 1};
    Writer w(Msg::Instantiate);
    w.U32(from.roomId).U32(view).Str(tmpl).Floats(pos, 3).Floats(rot, 4);
    return w;
  }
  // The messages of `type` that `p` received, in order.
  static std::vector<RoomPeer::Message> Received(const RoomPeer& p, Msg type) {
    // Copies the messages and leaves the peer's list as it is, so it can be called again while
    // more arrive.
    std::vector<RoomPeer::Message> out;
    for (auto& m : p.received)
      if (m.type == type) out.push_back(m);
    return out;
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
  // The refusal comes first and the connection is closed after it, so the player can be told why.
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
  // The second create above was answered with a's room because it had a place. Now it has two of
  // two, so the same message opens a new one.
  EXPECT_NE(jc.Body().U32(), roomA);
  EXPECT_EQ(server->stats().rooms, 2u);
}

TEST_F(RoomServerTest, AClosedRoomTakesNobodyAndTheMasterPassesOnWhenItLeaves) {
  auto a = Peer(), b = Peer(), c = Peer();
  for (auto* p : {a.get(), b.get(), c.get()}) ASSERT_TRUE(p->Hello());
  // Room for three with two inside: c would fit, so its failed join below comes from the flags and
  // not from a full room.
  ASSERT_TRUE(a->CreateRoom(3));
  ASSERT_TRUE(b->CreateRoom(3));
  RoomPeer::Message joined;
  ASSERT_TRUE(a->WaitFor(Msg::PlayerEntered, &joined));
  EXPECT_EQ(joined.Body().U32(), b->actor);

  Writer flags(Msg::SetRoomFlags);
  flags.U32(a->roomId).U8(0).U8(0);
  a->Send(flags);
  // Once b has been told, the server has applied the flags. Without this wait c's join, on another
  // connection, could be handled before them.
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
  // A player's view ids start at its actor number times kViewsPerPlayer, and this is the first
  // after that.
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

  // Each caller waits for its own call to come back before the other sends. That settles the order
  // as b, then a, though they use separate connections.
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
      // The comparison adds 1 for a match and 0 otherwise, so n is the number of calls seen so
      // far.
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

  // Filled with one byte value and given a known message type in front, so it is not dropped for
  // an unknown type.
  std::vector<uint8_t> oversized(2000, 0x48);
  oversized[0] = static_cast<uint8_t>(Msg::Call);
  Writer wrongRoom(Msg::Call);
  // Addressed to a's room. It goes out twice below: from a player of another room, and from a peer
  // that never said hello.
  wrongRoom.U32(a->roomId).U32(1).Str("StartCountDown").U8(0);
  Writer notMine(Msg::State);
  room::Pose pose;
  // The view id is in b's range, but a is going to send it.
  notMine.U32(a->roomId).U32(b->actor * room::kViewsPerPlayer + 1).PoseOf(pose);
  Writer badName(Msg::Call);
  badName.U32(a->roomId).U32(1).Str("Start\nCountDown").U8(0);
  Writer tooManyArgs(Msg::Call);
  // Announces 200 arguments and carries none.
  tooManyArgs.U32(a->roomId).U32(1).Str("Respawn").U8(200);
  Writer truncated(Msg::Instantiate);
  // Stops after the view id, with the template, position and rotation still to come.
  truncated.U32(a->roomId).U32(a->actor * room::kViewsPerPlayer + 2);
  Writer trailing(Msg::LeaveRoom);
  // Leaving a room has no fields, so this one byte is left over after a complete message.
  trailing.U8(7);
  Writer stateOnReliable(Msg::State);
  // The object is a's own and the fields are whole. Only the reliable channel, used when it is
  // sent, is wrong for a state.
  stateOnReliable.U32(a->roomId).U32(a->actor * room::kViewsPerPlayer + 1).PoseOf(pose);
  std::vector<uint8_t> nan = notMine.bytes();
  // One byte of type, four of room and four of view put the pose's first float at bytes 9 to 12.
  // With all its bits set, a float is not a number.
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
  // The wait above ends at 12 or more. This checks that it is exactly 12, one for each packet
  // sent.
  EXPECT_EQ(server->stats().dropped, before + 12);
  EXPECT_GE(LogLines(), 12u);

  // None of it reached the room, and the room still works.
  Writer good(Msg::Call);
  good.U32(a->roomId).U32(1).Str("StartCountDown").U8(0);
  a->Send(good);
  RoomPeer::Message m;
  ASSERT_TRUE(b->WaitFor(Msg::Called, &m));
  room::Reader r = m.Body();
  // Passes over the caller and the view to reach the method's name.
  r.U32();
  r.U32();
  EXPECT_EQ(r.Str(), "StartCountDown");
  // Neither the state for b's own object nor the one with a broken number was passed on.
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
  // Destroys the peer without a LeaveRoom message, so the server has to notice the loss and tell
  // the room by itself.
  b.reset();  // gone without a word
  RoomPeer::Message left;
  ASSERT_TRUE(a->WaitFor(Msg::PlayerLeft, &left));
  EXPECT_EQ(left.Body().U32(), gone);
  // A newcomer is not shown the leaver's vehicle: the room's objects reach it when its scene is
  // ready, before the answer to its own call made right after.
  auto c = InRoom();
  EXPECT_EQ(c->roomId, a->roomId);
  Writer call(Msg::Call);
  call.U32(c->roomId).U32(1).Str("StartCountDown").U8(0);
  c->Send(call);
  ASSERT_TRUE(c->WaitFor(Msg::Called));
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
  // A fixed seed gives the same sequence of numbers on each run; how far it gets depends on the
  // clock.
  std::mt19937 rng(1234);
  auto byte = [&] { return static_cast<uint8_t>(rng() & 0xff); };
  std::vector<std::unique_ptr<RoomPeer>> rogues;
  int goodCalls = 0;
  // Counts the calls that reach b. The comparison at the end needs one for each round, no more and
  // no fewer.
  b->onMessage = [&](const RoomPeer::Message& m) { goodCalls += m.type == Msg::Called; };
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
  int rounds = 0;
  while (std::chrono::steady_clock::now() < end) {
    ++rounds;
    // Tops the rogues up by one a round to at most twelve. About half say hello and about half try
    // to create a room, so junk comes from peers at different stages.
    if (rogues.size() < 12) {
      auto r = std::make_unique<RoomPeer>(server->port());
      if (rng() % 2) {
        Writer hello(Msg::Hello);
        hello.Str("1");
        r->Send(hello);
      }
      if (rng() % 2) {
        Writer create(Msg::CreateRoom);
        // Sizes from 0 to 3, so some of these requests make no sensible room.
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
      // Puts the good room's id right behind the type byte in about half of the longer packets, so
      // they get past a check of the room and reach the ones after it.
      if (!junk.empty() && junk.size() > 5 && rng() % 2) std::memcpy(&junk[1], &a->roomId, 4);
      // Channel and reliability are drawn separately, so all four combinations occur.
      r->SendRaw(junk, rng() % 2, rng() % 2);
      r->Service(0);
    }
    // In about one round of five a random rogue is destroyed without leaving. The list can't be
    // empty here, as the top-up has just run.
    if (rng() % 5 == 0) rogues.erase(rogues.begin() + rng() % rogues.size());  // gone without a word
    Writer call(Msg::Call);
    call.U32(a->roomId).U32(1).Str("StartCountDown").U8(0);
    a->Send(call);
    a->Service(0);
    b->Service(0);
  }
  rogues.clear();
  // Every good call has to arrive, and none of the rogues' may be added to them. A lost call or a
  // forged one would both break the equality.
  ASSERT_TRUE(b->RunUntil([&] { return goodCalls == rounds; }, 5)) << goodCalls << " of " << rounds;
  EXPECT_GT(server->stats().dropped, 100u) << rounds << " rounds; " << (log.empty() ? "" : log.back());
  // The good room still has its two players, so this one needs a room of its own.
  auto late = InRoom();  // still taking players
  EXPECT_NE(late->roomId, 0u);
}

}  // namespace

namespace {

// Everything below is checked against a later message of the same sender: the server handles a
// peer's packets in order, so once the later one has arrived the dropped one never will.

TEST_F(RoomServerTest, AnInstantiationOfAnotherPlayersObjectIsDroppedAndItsOwnGoesThrough) {
  auto a = InRoom();
  auto b = InRoom();
  ASSERT_EQ(a->roomId, b->roomId);
  uint64_t before = server->stats().dropped;
  a->Send(Instantiate(*a, b->actor * room::kViewsPerPlayer + 1, "Tank"));
  // 7 lies below the first player's range of ids, so no player owns it.
  a->Send(Instantiate(*a, 7, "Tank"));  // an id of the room's own scene objects
  // The valid one goes last: when b has it, the two before it have been handled, and b should hold
  // nothing else.
  a->Send(Instantiate(*a, a->actor * room::kViewsPerPlayer + 1, "C1"));
  ASSERT_TRUE(b->WaitFor(Msg::Instantiated));
  auto got = Received(*b, Msg::Instantiated);
  ASSERT_EQ(got.size(), 1u);
  room::Reader r = got[0].Body();
  EXPECT_EQ(r.U32(), a->actor);
  EXPECT_EQ(r.U32(), a->actor * room::kViewsPerPlayer + 1);
  EXPECT_EQ(r.Str(), "C1");
  EXPECT_EQ(server->stats().dropped, before + 2);
}

TEST_F(RoomServerTest, ACallCarriesSixteenArgumentsAndOneWithSeventeenIsDropped) {
  auto a = InRoom();
  auto b = InRoom();
  std::vector<float> sixteen, seventeen;
  // Values from 100.5 to 115.5, all different, so a lost or swapped argument would show.
  for (int i = 0; i < 16; ++i) sixteen.push_back(100.5f + i);
  seventeen = sixteen;
  seventeen.push_back(-1);
  uint64_t before = server->stats().dropped;
  a->Send(Call(*a, 1, "Sixteen", sixteen));
  a->Send(Call(*a, 1, "Seventeen", seventeen));
  // Sent after the one too long, to show that the sender is still served and that nothing came
  // between.
  a->Send(Call(*a, 1, "After"));
  ASSERT_TRUE(DroppedReaches(*a, before, 1));
  ASSERT_TRUE(b->RunUntil([&] { return Received(*b, Msg::Called).size() >= 2; }));
  auto calls = Received(*b, Msg::Called);
  ASSERT_EQ(calls.size(), 2u);
  room::Reader r = calls[0].Body();
  EXPECT_EQ(r.U32(), a->actor);
  EXPECT_EQ(r.U32(), 1u);
  EXPECT_EQ(r.Str(), "Sixteen");
  ASSERT_EQ(r.U8(), 16);
  std::vector<float> args(16);
  r.Floats(args.data(), 16);
  // Every field could be read and no byte is left, so the relayed call holds just the sixteen.
  EXPECT_TRUE(r.ok() && r.AtEnd());
  EXPECT_EQ(args, sixteen);
  room::Reader after = calls[1].Body();
  after.U32();
  after.U32();
  EXPECT_EQ(after.Str(), "After");
  EXPECT_EQ(server->stats().dropped, before + 1);
}

TEST_F(RoomServerTest, APlayerHasThirtyTwoObjectsAtMost) {
  auto a = InRoom();
  auto b = InRoom();
  uint64_t before = server->stats().dropped;
  // Sends ids 1 to 33 of a's range, one more than allowed. The call sent next tells b that all of
  // them have been dealt with.
  for (uint32_t i = 1; i <= 33; ++i) a->Send(Instantiate(*a, a->actor * room::kViewsPerPlayer + i));
  a->Send(Call(*a, 1, "After"));
  ASSERT_TRUE(b->WaitFor(Msg::Called));
  std::vector<uint32_t> views;
  for (auto& m : Received(*b, Msg::Instantiated)) {
    room::Reader r = m.Body();
    r.U32();
    // Takes off the start of a's range, which leaves the plain numbers 1 to 33 to compare.
    views.push_back(r.U32() - a->actor * room::kViewsPerPlayer);
  }
  std::vector<uint32_t> first32;
  for (uint32_t i = 1; i <= 32; ++i) first32.push_back(i);
  EXPECT_EQ(views, first32);
  EXPECT_EQ(server->stats().dropped, before + 1);
  // Another player's allowance is its own.
  b->Send(Instantiate(*b, b->actor * room::kViewsPerPlayer + 1));
  EXPECT_TRUE(a->WaitFor(Msg::Instantiated));
}

TEST_F(RoomServerTest, ARoomHoldsSixteenPlayersAtMost) {
  auto host = Peer();
  ASSERT_TRUE(host->Hello());
  uint64_t before = server->stats().dropped;
  Writer seventeen(Msg::CreateRoom);
  // One above the largest size. The request is dropped and counted, and no room is made of a
  // smaller size instead.
  seventeen.U8(17);
  host->Send(seventeen);
  ASSERT_TRUE(DroppedReaches(*host, before, 1));
  EXPECT_EQ(server->stats().rooms, 0u);

  ASSERT_TRUE(host->CreateRoom(16));
  std::vector<std::unique_ptr<RoomPeer>> guests;
  // The host holds one of the sixteen places, so fifteen guests fill the room. They are numbered
  // from 2 in the failure text.
  for (int i = 0; i < 15; ++i) {
    auto p = Peer();
    ASSERT_TRUE(p->Hello());
    p->Send(Writer(Msg::JoinRandom));
    RoomPeer::Message joined;
    ASSERT_TRUE(p->WaitFor(Msg::Joined, &joined)) << "guest " << i + 2;
    EXPECT_EQ(joined.Body().U32(), host->roomId);
    guests.push_back(std::move(p));
  }
  // Full: the seventeenth is turned away.
  auto late = Peer();
  ASSERT_TRUE(late->Hello());
  late->Send(Writer(Msg::JoinRandom));
  EXPECT_TRUE(late->WaitFor(Msg::JoinFailed));
  EXPECT_EQ(server->stats().rooms, 1u);
}

TEST_F(RoomServerTest, AScoreStopsAtTheEndsOfThirtyTwoBits) {
  auto a = InRoom();
  auto b = InRoom();
  // Adds to a's score and returns the total as b is told it. Waiting for b's message each time
  // keeps the sums in order.
  auto add = [&](int32_t delta) {
    Writer w(Msg::AddScore);
    w.U32(a->roomId).I32(delta);
    a->Send(w);
    RoomPeer::Message m;
    EXPECT_TRUE(b->WaitFor(Msg::Score, &m));
    room::Reader r = m.Body();
    r.U32();
    return r.I32();
  };
  EXPECT_EQ(add(2147483647), 2147483647);
  // The total stays at the top instead of wrapping round to a negative number, and the -1 that
  // follows counts down from there.
  EXPECT_EQ(add(2147483647), 2147483647);
  EXPECT_EQ(add(-1), 2147483646);
  // Written as a difference because 2147483648 does not fit an int. 2147483646 less 2147483648 is
  // -2; the next one would give -2147483650 and stops at -2147483648.
  EXPECT_EQ(add(-2147483647 - 1), -2);
  EXPECT_EQ(add(-2147483647 - 1), -2147483647 - 1);
  EXPECT_EQ(add(-2147483647 - 1), -2147483647 - 1);
}

// The race calls "Respawn" on the other player's vehicle (a checkpoint put it back); any other
// call on an object of another player is dropped and counted. The scene's objects are the room's.
TEST_F(RoomServerTest, OnAnotherPlayersObjectOnlyTheRacesOwnCallIsRelayed) {
  auto a = InRoom();
  auto b = InRoom();
  // Neither vehicle is ever instantiated here: whose object it is follows from the id's range
  // alone.
  const uint32_t aVehicle = a->actor * room::kViewsPerPlayer + 1, bVehicle = b->actor * room::kViewsPerPlayer + 1;
  uint64_t before = server->stats().dropped;
  b->Send(Call(*b, aVehicle, "CheckForComnplete"));
  b->Send(Call(*b, aVehicle, "Explode"));
  // Another id in a's range, with a method that is relayed when called on the scene's object 2
  // below.
  b->Send(Call(*b, aVehicle + 5, "DisableCollider"));
  b->Send(Call(*b, aVehicle, "Respawn", {681, 2359, 466}));
  b->Send(Call(*b, bVehicle, "CheckForComnplete"));
  b->Send(Call(*b, 2, "DisableCollider"));
  // The last call sent is one that gets relayed, so once the third arrives the dropped ones have
  // been handled too.
  ASSERT_TRUE(a->RunUntil([&] { return Received(*a, Msg::Called).size() >= 3; }));
  std::vector<std::pair<uint32_t, std::string>> relayed;
  for (auto& m : Received(*a, Msg::Called)) {
    room::Reader r = m.Body();
    EXPECT_EQ(r.U32(), b->actor);
    uint32_t view = r.U32();
    relayed.emplace_back(view, r.Str());
  }
  EXPECT_EQ(relayed, (std::vector<std::pair<uint32_t, std::string>>{
                         {aVehicle, "Respawn"}, {bVehicle, "CheckForComnplete"}, {2, "DisableCollider"}}));
  // Of the six calls, three were dropped and three relayed, so none is missing from both counts or
  // found in both.
  EXPECT_EQ(server->stats().dropped, before + 3);
  EXPECT_EQ(server->stats().relayedCalls, 3u);
}

}  // namespace
