/*
 * Two helpers for exercising a room server over UDP. RoomPeer has no thread of its own: network
 * traffic moves when a caller runs Service, directly or through RunUntil and WaitFor, and arriving
 * messages pile up in `received`. Hello, CreateRoom and LoadAndReady build on that and are meant
 * to run in this order, as the last one sends the roomId the second one stored. LossyRelay instead
 * runs a background thread that queues datagrams in both directions and sends each on once its
 * delay is over.
 */
#include "support/room_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <random>
#include <thread>

namespace {
double Now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

RoomPeer::RoomPeer(int port, const std::string& host) {
  static bool init = enet_initialize() == 0;
  (void)init;
  host_ = enet_host_create(nullptr, 1, room::kChannels, 0, 0);
  ENetAddress a{};
  enet_address_set_host_ip(&a, host.c_str());
  a.port = static_cast<enet_uint16>(port);
  peer_ = enet_host_connect(host_, &a, room::kChannels, 0);
  // Ends on acceptance, refusal or the default five seconds; the constructor reports none of
  // these, so callers check Connected().
  RunUntil([&] { return connected_ || disconnected_; });
}

RoomPeer::~RoomPeer() {
  if (peer_ && connected_ && !disconnected_) enet_peer_disconnect_now(peer_, 0);
  enet_host_destroy(host_);
}

void RoomPeer::SendRaw(const std::vector<uint8_t>& bytes, uint8_t channel, bool reliable) {
  ENetPacket* p = enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
  // ENet takes ownership of the packet only when the send succeeds; on failure it still belongs to
  // this function.
  if (enet_peer_send(peer_, channel, p) < 0) enet_packet_destroy(p);
  enet_host_flush(host_);
}

void RoomPeer::Send(const room::Writer& w, uint8_t channel) {
  SendRaw(w.bytes(), channel, channel == room::kReliableChannel);
}

void RoomPeer::Service(int timeoutMs) {
  ENetEvent e;
  // Only this first call may wait for `timeoutMs`; the loop then drains events already at hand
  // without waiting.
  int got = enet_host_service(host_, &e, timeoutMs);
  while (got > 0) {
    if (e.type == ENET_EVENT_TYPE_CONNECT) connected_ = true;
    if (e.type == ENET_EVENT_TYPE_DISCONNECT) disconnected_ = true;
    if (e.type == ENET_EVENT_TYPE_RECEIVE) {
      Message m;
      m.bytes.assign(e.packet->data, e.packet->data + e.packet->dataLength);
      m.type = m.bytes.empty() ? room::Msg{} : static_cast<room::Msg>(m.bytes[0]);
      m.channel = e.channelID;
      enet_packet_destroy(e.packet);
      // The callback runs before the message is moved into `received`, so it doesn't find the
      // message there yet.
      if (onMessage) onMessage(m);
      received.push_back(std::move(m));
    }
    got = enet_host_check_events(host_, &e);
  }
}

// One Service pass can deliver several events before `done` is looked at again. The last check
// after the deadline counts what the final pass brought, and gives one check even for zero
// seconds.
bool RoomPeer::RunUntil(const std::function<bool()>& done, double seconds) {
  double end = Now() + seconds;
  while (Now() < end) {
    if (done()) return true;
    Service(1);
  }
  return done();
}

// seen_ carries over between calls, so messages skipped here are not found by later waits. With
// types A, B received, waiting for B moves seen_ to 2, and a following wait for A needs a new A.
bool RoomPeer::WaitFor(room::Msg type, Message* out, double seconds) {
  bool found = RunUntil(
      [&] {
        for (; seen_ < received.size(); ++seen_)
          if (received[seen_].type == type) {
            if (out) *out = received[seen_];
            ++seen_;
            return true;
          }
        return false;
      },
      seconds);
  return found;
}

bool RoomPeer::Hello(const std::string& version) {
  room::Writer w(room::Msg::Hello);
  w.Str(version);
  Send(w);
  Message m;
  if (!WaitFor(room::Msg::Welcome, &m)) return false;
  actor = m.Body().U32();
  return true;
}

bool RoomPeer::CreateRoom(int maxPlayers) {
  room::Writer w(room::Msg::CreateRoom);
  w.U8(static_cast<uint8_t>(maxPlayers));
  Send(w);
  Message m;
  if (!WaitFor(room::Msg::Joined, &m)) return false;
  roomId = m.Body().U32();
  return true;
}

// True means the server's SceneLoad came and SceneReady was sent; no answer to the latter is
// awaited.
bool RoomPeer::LoadAndReady(const std::string& scene) {
  room::Writer load(room::Msg::LoadScene);
  load.U32(roomId).Str(scene);
  Send(load);
  if (!WaitFor(room::Msg::SceneLoad)) return false;
  room::Writer ready(room::Msg::SceneReady);
  ready.U32(roomId).Str(scene);
  Send(ready);
  return true;
}

struct LossyRelay::Impl {
  int front = -1;  // clients talk to this socket
  sockaddr_in server{};
  struct Link {
    int up = -1;  // this client's own socket towards the server
    sockaddr_in client{};
  };
  std::map<uint64_t, Link> links;  // by client address
  // `fd` is borrowed from `front` or a link, which stay open until the thread has been joined.
  struct Held {
    double due;
    int fd;
    sockaddr_in to;
    std::vector<uint8_t> bytes;
  };
  std::deque<Held> held;
  double delay, loss;
  std::mt19937 rng;
  std::atomic<bool> running{true};
  std::thread thread;

  void Pass(int fd, const sockaddr_in& to, const uint8_t* data, ssize_t n) {
    // One draw decides each datagram: with a loss of 0.25, a draw of 0.1 drops it and 0.6 keeps
    // it. A loss of 0 drops nothing.
    if (std::uniform_real_distribution<double>(0, 1)(rng) < loss) return;
    // With a delay of 0.05, a datagram read at 10.00 is due at 10.05. Its answer is held likewise,
    // so a round trip grows by at least 0.1 seconds.
    held.push_back({Now() + delay, fd, to, std::vector<uint8_t>(data, data + n)});
  }

  void Run() {
    uint8_t buf[4096];
    while (running) {
      // Rebuilt each turn because links appear as clients do. Index 0 is the front socket, and
      // keys[i] names the link behind fds[i], with keys[0] a mere filler.
      std::vector<pollfd> fds{{front, POLLIN, 0}};
      std::vector<uint64_t> keys{0};
      for (auto& [k, l] : links) {
        fds.push_back({l.up, POLLIN, 0});
        keys.push_back(k);
      }
      // The one-millisecond limit lets due datagrams leave and a stop be noticed while no traffic
      // arrives.
      poll(fds.data(), fds.size(), 1);
      for (std::size_t i = 0; i < fds.size(); ++i) {
        if (!(fds[i].revents & POLLIN)) continue;
        sockaddr_in from{};
        socklen_t len = sizeof from;
        ssize_t n = recvfrom(fds[i].fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
        if (n <= 0) continue;
        if (i == 0) {
          // Address and port stay in network byte order, as the key only has to be distinct per
          // client: the port fills the low 16 bits and the address the 32 above.
          uint64_t key = uint64_t(from.sin_addr.s_addr) << 16 | from.sin_port;
          Link& l = links[key];
          if (l.up < 0) {
            // A socket per client gives the server a distinct address for each, and tells the
            // relay whom an answer is for.
            l.up = socket(AF_INET, SOCK_DGRAM, 0);
            l.client = from;
          }
          Pass(l.up, server, buf, n);
        } else {
          Link& l = links[keys[i]];
          Pass(front, l.client, buf, n);
        }
      }
      double now = Now();
      // Every datagram is held back by the same delay, so they leave in the order they came.
      while (!held.empty() && held.front().due <= now) {
        Held& h = held.front();
        sendto(h.fd, h.bytes.data(), h.bytes.size(), 0, reinterpret_cast<const sockaddr*>(&h.to), sizeof h.to);
        held.pop_front();
      }
    }
  }
};

LossyRelay::LossyRelay(int serverPort, double delaySeconds, double loss, uint32_t seed) : impl_(new Impl) {
  impl_->delay = delaySeconds;
  impl_->loss = loss;
  impl_->rng.seed(seed);
  impl_->server.sin_family = AF_INET;
  impl_->server.sin_port = htons(static_cast<uint16_t>(serverPort));
  impl_->server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  impl_->front = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(impl_->front, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  // Binding with port 0 lets the system choose a free port, which is read back here for clients to
  // use.
  getsockname(impl_->front, reinterpret_cast<sockaddr*>(&a), &len);
  port_ = ntohs(a.sin_port);
  // Started last, since the thread reads the fields set above without a lock.
  impl_->thread = std::thread([this] { impl_->Run(); });
}

LossyRelay::~LossyRelay() {
  impl_->running = false;
  // The sockets and Impl are released only after the thread has ended, as it uses them until then.
  // Datagrams still held are dropped.
  impl_->thread.join();
  close(impl_->front);
  for (auto& [k, l] : impl_->links) close(l.up);
  delete impl_;
}
