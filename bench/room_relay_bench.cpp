// Rooms per core of the room server: a load client fills R two-player rooms, every player sends
// its vehicle state at 20 Hz and one reliable call a second, and the other player's end measures
// the relay latency (sender to server to receiver, one clock). Reported per room count: the
// server thread's processor use, rooms per core at that use, p50/p99 latency, states lost and
// reliable calls lost.
// With --hosts N the server runs N hosts, one per thread, sharing one room directory; players
// ask the hosts in turn and are sent to the one holding an open room.
//   room_relay_bench [--rooms 250,500,1000,1500] [--seconds 5] [--threads 4] [--hosts 1]
#include <enet/enet.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/multiplayer/room_protocol.h"
#include "room_directory.h"
#include "room_server.h"

using room::Msg;
using room::Reader;
using room::Writer;

namespace {

double Now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Channel 0 sends reliably; any other channel sends with no flags, so a packet may be lost. ENet
// owns the packet once it is queued, but a refused send leaves it with the caller, who must
// destroy it.
void Send(ENetPeer* peer, const Writer& w, uint8_t channel = room::kReliableChannel) {
  ENetPacket* p = enet_packet_create(w.bytes().data(), w.bytes().size(), channel ? 0 : ENET_PACKET_FLAG_RELIABLE);
  if (enet_peer_send(peer, channel, p) < 0) enet_packet_destroy(p);
}

struct Player {
  ENetPeer* peer = nullptr;
  // Handle moves a player along these steps as replies arrive. A redirect goes back to Connecting,
  // and Drive sends only for players in Ready.
  enum { Connecting, Hello, Joining, Loading, Ready } step = Connecting;
  // A nonzero pendingRoom is the room a redirect named: the next Welcome then joins it instead of
  // creating one.
  uint32_t actor = 0, roomId = 0, pendingRoom = 0;
  // Due times on the Now() clock, in seconds.
  double nextState = 0, nextCall = 0;
  uint64_t statesSent = 0, statesGot = 0, callsSent = 0, callsGot = 0;
};

// One load thread: its own ENet host and its share of the players.
struct LoadThread {
  ENetHost* host = nullptr;
  // Each peer's data pointer refers to an element here, so the vector must keep its size once
  // connecting has begun.
  std::vector<Player> players;
  std::vector<double> latencies;  // ms
  // Gates both the sending in Drive and the counting in Handle, so that joining traffic stays out
  // of the figures.
  bool measuring = false;

  Player* Of(ENetPeer* p) { return static_cast<Player*>(p->data); }

  // Answers each server message with the next request of the join sequence: Hello, create or join,
  // LoadScene, SceneReady. Once measuring, it counts the relayed states and calls. The packet
  // remains Service's to destroy.
  void Handle(const ENetEvent& e) {
    Player* pl = Of(e.peer);
    if (!pl) return;  // a link left for another host
    if (e.type == ENET_EVENT_TYPE_CONNECT) {
      Writer w(Msg::Hello);
      w.Str("1");
      Send(e.peer, w);
      pl->step = Player::Hello;
      return;
    }
    if (e.type != ENET_EVENT_TYPE_RECEIVE) return;
    Reader in(e.packet->data, e.packet->dataLength);
    Msg type = static_cast<Msg>(in.U8());
    if (type == Msg::Welcome) {
      pl->actor = in.U32();
      if (pl->pendingRoom) {
        Writer w(Msg::JoinRoom);
        w.U32(pl->pendingRoom);
        Send(e.peer, w);
      } else {
        Writer w(Msg::CreateRoom);
        w.U8(2);
        Send(e.peer, w);
      }
      pl->step = Player::Joining;
    } else if (type == Msg::Redirect) {
      // Fields must be read in the order they were written, so the string is read just to reach
      // the port; the connection itself goes to loopback.
      in.Str();
      ENetAddress to{};
      enet_address_set_host_ip(&to, "127.0.0.1");
      to.port = static_cast<enet_uint16>(in.U32());
      pl->pendingRoom = in.U32();
      // Unhook the player first, so that nothing arriving for the old link reaches it. The
      // immediate disconnect frees the peer slot at once, which the new connection needs because
      // the host has just one slot per player.
      e.peer->data = nullptr;
      enet_peer_disconnect_now(e.peer, 0);
      pl->peer = enet_host_connect(host, &to, room::kChannels, 0);
      if (pl->peer) pl->peer->data = pl;
      pl->step = Player::Connecting;
    } else if (type == Msg::JoinFailed) {
      // Forget the room that refused, or a later Welcome would try it again. The step stays
      // Joining.
      pl->pendingRoom = 0;
      Writer w(Msg::CreateRoom);
      w.U8(2);
      Send(e.peer, w);
    } else if (type == Msg::Joined) {
      pl->roomId = in.U32();
      Writer w(Msg::LoadScene);
      w.U32(pl->roomId).Str("GameManagerMultiPlayer");
      Send(e.peer, w);
      pl->step = Player::Loading;
    } else if (type == Msg::SceneLoad) {
      Writer w(Msg::SceneReady);
      w.U32(pl->roomId).Str("GameManagerMultiPlayer");
      Send(e.peer, w);
      pl->step = Player::Ready;
    } else if (type == Msg::StateOf) {
      in.U32();
      // The pose carries the sender's Now(), and both ends run in this process, so the difference
      // is the one-way delay: 0.0034 s is recorded as 3.4 ms.
      room::Pose pose = in.PoseOf();
      if (measuring) {
        ++pl->statesGot;
        latencies.push_back((Now() - pose.time) * 1000);
      }
    } else if (type == Msg::Called) {
      if (measuring) ++pl->callsGot;
    }
  }

  // The first call does the socket work without waiting; the following ones only take events
  // already queued. Received packets belong to the caller and are destroyed here, after Handle has
  // read them.
  void Service() {
    ENetEvent e;
    int got = enet_host_service(host, &e, 0);
    while (got > 0) {
      Handle(e);
      if (e.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(e.packet);
      got = enet_host_check_events(host, &e);
    }
  }

  void Drive(double now) {
    for (Player& p : players) {
      if (p.step != Player::Ready || !measuring) continue;
      if (now >= p.nextState) {
        // Stepping from the due time rather than from now holds the average at 20 Hz when a pass
        // comes late. A player that fell behind catches up by one state per pass.
        p.nextState += 0.05;
        Writer w(Msg::State);
        room::Pose pose;
        pose.time = now;
        w.U32(p.roomId).U32(p.actor * room::kViewsPerPlayer + 1).PoseOf(pose);
        Send(p.peer, w, room::kStateChannel);
        ++p.statesSent;
      }
      if (now >= p.nextCall) {
        p.nextCall += 1.0;
        Writer w(Msg::Call);
        w.U32(p.roomId).U32(1).Str("StartCountDown").U8(0);
        Send(p.peer, w);
        ++p.callsSent;
      }
    }
    // Sends the queued packets now; otherwise they would wait for the next Service and add to the
    // measured latency.
    enet_host_flush(host);
  }
};

struct Result {
  int rooms = 0;
  // cpu is in cores, so 0.5 is half of one; p50 and p99 are milliseconds and stateLoss is a
  // fraction from 0 to 1.
  double cpu = 0, p50 = 0, p99 = 0, stateLoss = 0;
  uint64_t callsLost = 0;
  bool ready = true;
};

// Measures one table row: starts the hosts, lets the load threads seat all players, samples
// processor use over the timed window, then drains and adds up. A server that cannot start ends
// the program.
Result RunRooms(int rooms, double seconds, int threads, int hosts) {
  RoomServer::Settings s;
  s.log = [](const std::string&) {};
  s.maxPeers = 4095;
  s.directory = std::make_shared<MemoryRoomDirectory>();
  std::vector<std::unique_ptr<RoomServer>> servers;
  for (int h = 0; h < hosts; ++h) {
    servers.push_back(std::make_unique<RoomServer>(s));
    // Port 0 lets the system pick a free port, which the load threads read back with port().
    if (!servers.back()->Start("127.0.0.1", 0)) {
      std::fprintf(stderr, "cannot start the server\n");
      std::exit(1);
    }
  }
  auto cpuSeconds = [&] {
    double sum = 0;
    for (auto& sv : servers) sum += sv->stats().cpuSeconds;
    return sum;
  };
  Result r;
  r.rooms = rooms;

  std::vector<LoadThread> load(threads);
  int players = rooms * 2;
  for (int t = 0; t < threads; ++t) {
    // The first threads take the remainder: 500 players on 3 threads are split 167, 167 and 166.
    int mine = players / threads + (t < players % threads ? 1 : 0);
    load[t].host = enet_host_create(nullptr, mine, room::kChannels, 0, 0);
    load[t].players.resize(mine);
  }
  // Players join one after another so that rooms fill in pairs; every thread keeps serving.
  std::atomic<bool> stop{false}, measure{false};
  std::atomic<int> readyCount{0};
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t)
    pool.emplace_back([&, t] {
      LoadThread& lt = load[t];
      std::size_t next = 0;
      while (!stop) {
        // One new connection per pass, so this thread's earlier players are served between
        // connects.
        if (next < lt.players.size()) {
          Player& p = lt.players[next];
          // Pairs of players ask the same host, the hosts in turn.
          ENetAddress address{};
          enet_address_set_host_ip(&address, "127.0.0.1");
          // With two hosts, players 0 and 1 ask the first, 2 and 3 the second, 4 and 5 the first
          // again.
          address.port = static_cast<enet_uint16>(servers[(next / 2) % servers.size()]->port());
          p.peer = enet_host_connect(lt.host, &address, room::kChannels, 0);
          if (p.peer) p.peer->data = &p;
          ++next;
        }
        // The owning thread sets its players' schedules before it turns measuring on; with due
        // times still at 0, every player would send at once.
        if (measure && !lt.measuring) {
          double now = Now();
          for (std::size_t i = 0; i < lt.players.size(); ++i) {
            // Spread the sends over the interval.
            lt.players[i].nextState = now + 0.05 * double(i) / double(lt.players.size());
            // With 125 players, number 50 makes its first call 0.4 s in and sends its first state
            // 0.02 s in.
            lt.players[i].nextCall = now + double(i) / double(lt.players.size());
          }
          lt.measuring = true;
        }
        lt.Service();
        lt.Drive(Now());
        int ready = 0;
        for (auto& p : lt.players) ready += p.step == Player::Ready;
        (void)ready;
        // Yields the processor between passes; a packet that arrives during the nap waits for its
        // end, which the latency includes.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
    });

  // Give the players up to 30 s to get in, and go on as soon as all are Ready.
  double deadline = Now() + 30;
  while (Now() < deadline) {
    int ready = 0;
    for (auto& lt : load)
      for (auto& p : lt.players) ready += p.step == Player::Ready;
    if (ready == players) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  int ready = 0;
  for (auto& lt : load)
    for (auto& p : lt.players) ready += p.step == Player::Ready;
  if (ready != players) {
    std::fprintf(stderr, "only %d of %d players reached their rooms\n", ready, players);
    // The row is still measured, but main marks it as incomplete.
    r.ready = false;
  }
  measure = true;
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // warm up
  for (auto& lt : load) (void)lt;
  // Processor time and clock are read together at both ends, so the result is divided by the time
  // that really passed, not by the requested seconds.
  double cpu0 = cpuSeconds(), t0 = Now();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  double cpu1 = cpuSeconds(), t1 = Now();
  // Stop sending, let what is on its way arrive.
  for (auto& lt : load) lt.measuring = lt.measuring;  // keep counting
  stop = true;
  // An ENet host must not be used from two threads at once, so the threads are joined before this
  // one services their hosts. Drive is no longer called, so nothing new is sent while late packets
  // are still counted.
  for (auto& th : pool) th.join();
  double drainEnd = Now() + 1.5;
  while (Now() < drainEnd) {
    for (auto& lt : load) lt.Service();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // 2.5 s of processor time over 5 s gives 0.5, summed over all hosts.
  r.cpu = (cpu1 - cpu0) / (t1 - t0);

  std::vector<double> lat;
  uint64_t sent = 0, got = 0, callsSent = 0, callsGot = 0;
  for (auto& lt : load) {
    lat.insert(lat.end(), lt.latencies.begin(), lt.latencies.end());
    for (auto& p : lt.players) {
      sent += p.statesSent;
      got += p.statesGot;
      callsSent += p.callsSent;
      callsGot += p.callsGot;
    }
  }
  std::sort(lat.begin(), lat.end());
  if (!lat.empty()) {
    r.p50 = lat[lat.size() / 2];
    // For 1000 samples this is index 990; the clamp keeps it within the list.
    r.p99 = lat[std::min(lat.size() - 1, lat.size() * 99 / 100)];
  }
  // Each state goes to the one other player; each call to both players of the room.
  r.stateLoss = sent ? 1.0 - double(got) / double(sent) : 0;
  // 100 calls sent should arrive 200 times, so 197 received means 3 lost. The comparison keeps the
  // unsigned subtraction from wrapping.
  r.callsLost = 2 * callsSent > callsGot ? 2 * callsSent - callsGot : 0;
  for (auto& lt : load) enet_host_destroy(lt.host);
  for (auto& sv : servers) sv->Stop();
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> roomCounts{250, 500, 1000, 1500};
  double seconds = 5;
  int threads = 4, hosts = 1;
  // Options are read as name and value pairs.
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i], v = argv[i + 1];
    if (a == "--rooms") {
      // A given list replaces the default counts instead of adding to them.
      roomCounts.clear();
      std::stringstream ss(v);
      for (std::string n; std::getline(ss, n, ',');) roomCounts.push_back(std::atoi(n.c_str()));
    } else if (a == "--seconds") seconds = std::atof(v.c_str());
    else if (a == "--threads") threads = std::max(1, std::atoi(v.c_str()));
    else if (a == "--hosts") hosts = std::max(1, std::atoi(v.c_str()));
  }
  // ENet has to be initialized before any host is created.
  enet_initialize();
  std::printf("room server relay on %d host thread(s), 20 Hz states + 1 reliable call/s per player, %.0f s per row\n",
              hosts, seconds);
  std::printf("%7s %9s %11s %9s %9s %11s %11s\n", "rooms", "cpu", "rooms/core", "p50 ms", "p99 ms", "state loss", "calls lost");
  for (int rooms : roomCounts) {
    Result r = RunRooms(rooms, seconds, threads, hosts);
    // 500 rooms at 0.25 of a core scale to 2000 per core. Zero measured use reports 0 instead of
    // dividing by it.
    double perCore = r.cpu > 0 ? rooms / r.cpu : 0;
    std::printf("%7d %8.0f%% %11.0f %9.2f %9.2f %10.2f%% %11llu%s\n", rooms, r.cpu * 100, perCore, r.p50, r.p99,
                r.stateLoss * 100, static_cast<unsigned long long>(r.callsLost), r.ready ? "" : "  (not all players in)");
    std::fflush(stdout);
  }
  return 0;
}
