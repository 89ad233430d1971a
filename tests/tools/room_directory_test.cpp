// Several room servers sharing one room directory in Redis, on loopback.
#include "room_directory.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "platform/multiplayer/multiplayer_service.h"
#include "room_server.h"
#include "support/room_peer.h"

// Checks that players who ask different room servers still end up in one room, by way of a
// directory the servers share. The Redis fixture starts its own redis-server, passing it this
// environment, and three room servers that each connect to it separately. Bare peers and the
// game's own MultiplayerService then create and join rooms, and ServiceUntil has to keep running
// for either kind to make progress. The in-memory directory is tested on its own and then shared
// by two servers of one process.
extern char** environ;

using room::Msg;

namespace {

// Binds to port 0, for which the system picks a free port, reads the choice back and closes the
// socket so that redis-server can bind it. Zeroing the address is what leaves the port at 0.
int FreeTcpPort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  close(fd);
  return ntohs(a.sin_port);
}

// A throw-away redis-server of our own on a free port, nothing written to disk.
class Redis {
 public:
  // Returns with no process if redis-server is not installed, which makes up() false and the tests
  // skip rather than fail.
  Redis() {
    if (!std::filesystem::exists("/usr/bin/redis-server")) return;
    port_ = FreeTcpPort();
    std::string p = std::to_string(port_);
    std::vector<std::string> args{"/usr/bin/redis-server", "--port", p, "--bind", "127.0.0.1", "--save", "", "--appendonly", "no",
                                  "--loglevel", "warning"};
    std::vector<char*> argv;
    // The pointers lead into the strings of args, so args must stay unchanged until the spawn. The
    // list has to end in a null pointer.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) pid_ = -1;
    // The process exists before it accepts connections, so a throw-away directory object tries it
    // every 10 ms, up to 200 times.
    for (int i = 0; i < 200 && pid_ > 0; ++i) {
      if (RedisRoomDirectory("127.0.0.1", port_).connected()) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  ~Redis() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      // Waits for the process after asking it to end, so no zombie is left behind.
      waitpid(pid_, nullptr, 0);
    }
  }
  bool up() const { return pid_ > 0; }
  int port() const { return port_; }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

class SharedDirectory : public ::testing::Test {
 protected:
  // Short enough for a test to wait until a dead server's entries have run out.
  static constexpr int kEntryLifeMs = 600;
  void SetUp() override {
    redis = std::make_unique<Redis>();
    if (!redis->up()) GTEST_SKIP() << "no redis-server";
    for (int i = 0; i < 3; ++i) {
      RoomServer::Settings s;
      s.log = [](const std::string&) {};
      // A directory object for each server: what one learns of another's rooms can then have come
      // only through Redis.
      s.directory = std::make_shared<RedisRoomDirectory>("127.0.0.1", redis->port(), kEntryLifeMs);
      servers.push_back(std::make_unique<RoomServer>(s));
      ASSERT_TRUE(servers.back()->Start("127.0.0.1", 0));
    }
  }
  // MultiplayerService is static, so a connection left open would carry over into the next test.
  void TearDown() override { MultiplayerService::Disconnect(); }
  // The game's own client, served by hand (no frames needed outside a scene).
  bool ServiceUntil(const std::function<bool()>& done, double seconds = 8) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      if (done()) return true;
      MultiplayerService::Poll();
      // The bare peers are served along with the client, because a race needs both ends to answer.
      for (auto* p : peers) p->Service(0);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Looks once more after the deadline, so a condition met by the last round still counts.
    return done();
  }
  // Declared ahead of the servers so that it is destroyed after them: their directories are
  // connected to it.
  std::unique_ptr<Redis> redis;
  std::vector<std::unique_ptr<RoomServer>> servers;
  // Not owned: a test adds peers from its own stack, and they must still exist whenever
  // ServiceUntil runs.
  std::vector<RoomPeer*> peers;
};

// Counts the reports instead of setting flags, so a test can tell one report from a repeated one.
struct Reports : MultiplayerCallbacks {
  int connected = 0, joinFailed = 0, joined = 0, disconnected = 0;
  void OnConnectedToMaster() override { ++connected; }
  void OnJoinRandomFailed(const std::string&) override { ++joinFailed; }
  void OnJoinedRoom() override { ++joined; }
  void OnDisconnected(const std::string&) override { ++disconnected; }
};

TEST_F(SharedDirectory, TwoPlayersWhoAskedDifferentServersRaceInOneRoom) {
  // The first player asks server 1 and waits there in a new room.
  RoomPeer first(servers[0]->port());
  peers.push_back(&first);
  ASSERT_TRUE(first.Hello());
  ASSERT_TRUE(first.CreateRoom(2));

  // The game asks server 2: it is sent to server 1 and joins the waiting room.
  Reports reports;
  MultiplayerService::AddCallbacks(&reports);
  ASSERT_TRUE(MultiplayerService::SetServerAddress("127.0.0.1:" + std::to_string(servers[1]->port())));
  ASSERT_TRUE(MultiplayerService::ConnectUsingSettings("1"));
  ASSERT_TRUE(ServiceUntil([&] { return reports.connected == 1; }));
  MultiplayerService::JoinRandomRoom();
  ASSERT_TRUE(ServiceUntil([&] { return MultiplayerService::InRoom(); }));
  EXPECT_EQ(MultiplayerService::PlayerCount(), 2);
  EXPECT_FALSE(MultiplayerService::IsMasterClient());
  // Being sent on to another server is part of joining and is not reported to the game as a
  // failure.
  EXPECT_EQ(reports.joinFailed, 0);
  EXPECT_EQ(servers[0]->stats().peers, 2u);
  EXPECT_EQ(servers[1]->stats().peers, 0u) << "the game left server 2 for the room's server";
  ASSERT_TRUE(first.WaitFor(Msg::PlayerEntered));

  // A third player, asking server 3, finds the race full and opens a room there.
  RoomPeer third(servers[2]->port());
  ASSERT_TRUE(third.Hello());
  ASSERT_TRUE(third.CreateRoom(2));
  EXPECT_EQ(servers[2]->stats().rooms, 1u);
  // The room on server 1 has its two players, so the directory has no place to offer and the third
  // is not sent away.
  for (auto& m : third.received) EXPECT_NE(m.type, Msg::Redirect);
  MultiplayerService::RemoveCallbacks(&reports);
}

TEST_F(SharedDirectory, ADeadServersRoomsDropOutAndItsPlayersAreDisconnected) {
  Reports reports;
  MultiplayerService::AddCallbacks(&reports);
  ASSERT_TRUE(MultiplayerService::SetServerAddress("127.0.0.1:" + std::to_string(servers[0]->port())));
  ASSERT_TRUE(MultiplayerService::ConnectUsingSettings("1"));
  ASSERT_TRUE(ServiceUntil([&] { return reports.connected == 1; }));
  MultiplayerService::CreateRoom(2);
  ASSERT_TRUE(ServiceUntil([] { return MultiplayerService::InRoom(); }));

  servers[0]->Stop();  // as if the process died: nothing is taken out of the directory
  // 600 ms for the entry to run out and 300 ms to spare.
  std::this_thread::sleep_for(std::chrono::milliseconds(kEntryLifeMs + 300));
  RoomPeer late(servers[1]->port());
  ASSERT_TRUE(late.Hello());
  ASSERT_TRUE(late.CreateRoom(2)) << "a new room on server 2, not a trip to the dead one";
  for (auto& m : late.received) EXPECT_NE(m.type, Msg::Redirect);
  EXPECT_EQ(servers[1]->stats().rooms, 1u);

  EXPECT_TRUE(ServiceUntil([&] { return reports.disconnected == 1; }, 10));
  EXPECT_FALSE(MultiplayerService::InRoom());
  MultiplayerService::RemoveCallbacks(&reports);
}

TEST(MemoryRoomDirectory, TakesPlacesOldestFirstAndForgetsClosedRooms) {
  MemoryRoomDirectory d;
  RoomAddress a{"h", 1, 1}, b{"h", 1, 2};
  EXPECT_EQ(d.Take(2, nullptr), std::nullopt);
  // With no room waiting, the offered one is entered and its opener takes a place: a has one of
  // its two left, and b, of size 3, has two.
  EXPECT_EQ(d.Take(2, &a), a) << "opened";
  EXPECT_EQ(d.Take(3, &b), b) << "another size opens its own";
  EXPECT_EQ(d.Take(2, nullptr), a);
  EXPECT_EQ(d.Take(2, nullptr), std::nullopt) << "a's one free place is taken";
  d.Release(a, 2);
  d.Close(b);
  // Size 0 takes a room of whatever size. The place given back in a is found; b had two free but
  // is closed, so the next call finds nothing.
  EXPECT_EQ(d.Take(0, nullptr), a);
  EXPECT_EQ(d.Take(0, nullptr), std::nullopt);
  EXPECT_EQ(RoomAddress::FromToken("127.0.0.1:5055/7"), (RoomAddress{"127.0.0.1", 5055, 7}));
  EXPECT_EQ(RoomAddress::FromToken("nonsense"), std::nullopt);
}

}  // namespace

namespace {

// The hosts of one process (--threads) share one directory in memory the same way.
TEST(RoomServerThreads, APlayerAskingTheSecondHostIsSentToTheRoomOfTheFirst) {
  auto shared = std::make_shared<MemoryRoomDirectory>();
  std::vector<std::unique_ptr<RoomServer>> hosts;
  for (int i = 0; i < 2; ++i) {
    RoomServer::Settings s;
    s.log = [](const std::string&) {};
    // Both hosts hold the same directory object, where the Redis tests gave each server its own.
    s.directory = shared;
    hosts.push_back(std::make_unique<RoomServer>(s));
    ASSERT_TRUE(hosts.back()->Start("127.0.0.1", 0));
  }
  RoomPeer first(hosts[0]->port()), second(hosts[1]->port());
  ASSERT_TRUE(first.Hello());
  ASSERT_TRUE(first.CreateRoom(2));
  ASSERT_TRUE(second.Hello());
  // The message is written by hand so that the test can read the Redirect itself: host, port, then
  // room id.
  room::Writer create(Msg::CreateRoom);
  create.U8(2);
  second.Send(create);
  RoomPeer::Message m;
  ASSERT_TRUE(second.WaitFor(Msg::Redirect, &m));
  room::Reader r = m.Body();
  EXPECT_EQ(r.Str(), "127.0.0.1");
  EXPECT_EQ(int(r.U32()), hosts[0]->port());
  uint32_t roomId = r.U32();
  EXPECT_EQ(roomId, first.roomId);

  // Follows the redirect as a client would, with a new connection to the first host and the room
  // id it was given.
  RoomPeer over(hosts[0]->port());
  ASSERT_TRUE(over.Hello());
  room::Writer join(Msg::JoinRoom);
  join.U32(roomId);
  over.Send(join);
  ASSERT_TRUE(over.WaitFor(Msg::Joined));
  ASSERT_TRUE(first.WaitFor(Msg::PlayerEntered));
  EXPECT_EQ(hosts[0]->stats().rooms, 1u);
  EXPECT_EQ(hosts[1]->stats().rooms, 0u);
}

}  // namespace
