// The other player's vehicle between the states it really had, also over a slow, lossy link.
#include "platform/multiplayer/snapshot_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

#include "room_server.h"
#include "support/room_peer.h"

namespace {

room::Pose At(double t, float x, float vx = 0) {
  room::Pose p;
  p.time = t;
  p.position[0] = x;
  p.velocity[0] = vx;
  return p;
}

double Now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

TEST(SnapshotBuffer, ShowsTheStateBetweenTheTwoAroundTheDelayedTimeAndBridgesALostOne) {
  SnapshotBuffer b;  // 0.1 s behind
  Vector3 p;
  Quaternion r;
  EXPECT_FALSE(b.Sample(0, p, r));
  // Sent at 20 Hz with x = 10 t, arriving 0.2 s later; the state of 0.10 is lost.
  for (double t : {0.0, 0.05, 0.15, 0.20}) b.Add(At(t, float(10 * t), 10), t + 0.2);
  struct Case {
    double now, x;
  } cases[] = {{0.30, 0.0}, {0.325, 0.25}, {0.37, 0.7}, {0.40, 1.0}, {0.45, 1.5}};
  double shownAt = -1, ahead = -1;
  for (auto c : cases) {
    ASSERT_TRUE(b.Sample(c.now, p, r, &shownAt, &ahead));
    EXPECT_NEAR(p.x, c.x, 1e-3) << "at " << c.now;
    // The sender's time of what is shown: 0.2 s of link and 0.1 s of delay behind, between states.
    EXPECT_NEAR(shownAt, std::max(0.0, c.now - 0.3), 1e-9) << "at " << c.now;
    EXPECT_EQ(ahead, 0.0) << "at " << c.now;
  }
  // Run dry: carries on along the velocity for a moment, then holds.
  ASSERT_TRUE(b.Sample(0.6, p, r, &shownAt, &ahead));
  EXPECT_NEAR(p.x, 2.0 + 10 * 0.1, 1e-3);
  EXPECT_NEAR(shownAt, 0.3, 1e-9);
  EXPECT_NEAR(ahead, 0.1, 1e-9);
  ASSERT_TRUE(b.Sample(5.0, p, r, &shownAt, &ahead));
  EXPECT_NEAR(p.x, 2.0 + 10 * 0.25, 1e-3);
  EXPECT_NEAR(shownAt, 0.45, 1e-9);
  EXPECT_NEAR(ahead, 0.25, 1e-9);
}

TEST(SnapshotBuffer, ALateStateFallsIntoPlaceAndADuplicateIsIgnored) {
  SnapshotBuffer b;
  b.Add(At(0.0, 0), 1.0);
  b.Add(At(0.1, 1), 1.1);
  b.Add(At(0.05, 0.5f), 1.2);  // late, and slower than the others
  b.Add(At(0.1, 99), 1.1);
  Vector3 p;
  Quaternion r;
  ASSERT_TRUE(b.Sample(1.0 + 0.1 + 0.075, p, r));
  EXPECT_NEAR(p.x, 0.75, 1e-2);
}

// A vehicle at about 10 m/s sent at 20 Hz through the room server, both players behind a link with
// 100 ms of delay and 5% loss; the receiver draws it at 60 frames a second.
TEST(SnapshotBuffer, OverASlowLossyLinkTheCopyNeitherJumpsNorStalls) {
  RoomServer::Settings s;
  s.log = [](const std::string&) {};
  RoomServer server(s);
  ASSERT_TRUE(server.Start("127.0.0.1", 0));
  LossyRelay link(server.port(), 0.1, 0.05, 7);
  RoomPeer sender(link.port()), receiver(link.port());
  ASSERT_TRUE(sender.Hello());
  ASSERT_TRUE(sender.CreateRoom(2));
  ASSERT_TRUE(sender.LoadAndReady("Race"));
  ASSERT_TRUE(receiver.Hello());
  ASSERT_TRUE(receiver.CreateRoom(2));
  ASSERT_TRUE(receiver.LoadAndReady("Race"));
  ASSERT_EQ(sender.roomId, receiver.roomId);
  // Each one's ready has reached the server once a call it sent after it comes back.
  for (RoomPeer* p : {&sender, &receiver}) {
    room::Writer call(room::Msg::Call);
    call.U32(p->roomId).U32(1).Str("Ready").U8(0);
    p->Send(call);
    ASSERT_TRUE(p->WaitFor(room::Msg::Called));
  }

  SnapshotBuffer buffer;
  int states = 0;
  receiver.onMessage = [&](const RoomPeer::Message& m) {
    if (m.type != room::Msg::StateOf) return;
    room::Reader r = m.Body();
    r.U32();
    buffer.Add(r.PoseOf(), Now());
    ++states;
  };
  const double speed = 10, start = Now();
  double nextSend = start, nextFrame = start, lastX = 0, lastT = 0;
  int frames = 0, stalled = 0, worstStall = 0;
  double worstJump = 0;
  uint32_t view = sender.actor * room::kViewsPerPlayer + 1;
  while (Now() - start < 2.5) {
    double now = Now();
    if (now >= nextSend) {
      room::Writer w(room::Msg::State);
      // Speeding up and slowing down between 4 and 16 m/s.
      double t = now - start;
      w.U32(sender.roomId).U32(view).PoseOf(At(now, float(speed * t + 2 * std::sin(3 * t)), float(speed + 6 * std::cos(3 * t))));
      sender.Send(w, room::kStateChannel);
      nextSend += 0.05;
    }
    sender.Service(0);
    receiver.Service(0);
    if (now >= nextFrame) {
      nextFrame += 1.0 / 60;
      Vector3 p;
      Quaternion q;
      if (now - start > 0.6 && buffer.Sample(now, p, q)) {
        if (frames++ > 0) {
          double dt = now - lastT, dx = p.x - lastX;
          // The step a frame should show, against what it showed.
          worstJump = std::max(worstJump, std::abs(dx - speed * dt));
          stalled = dx < 0.1 * speed * dt ? stalled + 1 : 0;
          worstStall = std::max(worstStall, stalled);
        }
        lastX = p.x;
        lastT = now;
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  EXPECT_GT(states, 30);
  EXPECT_GT(frames, 100);
  EXPECT_LT(worstJump, 0.5) << "metres off the steady path in one frame";
  EXPECT_LE(worstStall, 2) << "frames in a row without moving";
}

}  // namespace
