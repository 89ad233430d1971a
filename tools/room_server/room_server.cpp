/*
 * Keeps game rooms on an ENet host and relays what their members send. Start opens the host and a
 * thread that hands every event to OnEvent; packets go on to OnPacket, which checks the sender and
 * the fields, changes the room and answers through Send or SendRoom. A player says hello, joins or
 * creates a room, reports the scene loaded, and only then exchanges objects, calls and states.
 * Rooms and clients belong to the serving thread and have no lock; other threads read atomic
 * counters. Receive feeds the same handlers without a network while the server is not running.
 */
#include "room_server.h"

#include <enet/enet.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <ctime>
#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/multiplayer/room_protocol.h"
#include "room_directory.h"

using room::Msg;
using room::Reader;
using room::Writer;

namespace {
// One process may start several servers on different threads, while ENet's setup is for the whole
// process.
void InitENetOnce() {
  static std::once_flag once;
  std::call_once(once, [] { enet_initialize(); });
}

// All that is needed to create an object again for a member that arrives later.
struct Instantiation {
  uint32_t owner = 0, view = 0;
  std::string tmpl;
  float position[3]{}, rotation[4]{};
};

// A room in the table has at least one member once Join has run, and its master is one of them.
// Every member has a score, and `buffered` holds only objects of present members in the current
// scene.
struct Room {
  uint32_t id = 0;
  uint8_t maxPlayers = 2;
  bool open = true, visible = true;
  uint32_t master = 0;
  std::vector<uint32_t> members;  // actors, in the order they came in
  std::map<uint32_t, int32_t> scores;
  std::string scene;
  std::vector<Instantiation> buffered;  // replayed to a member once it has loaded the scene
};

// A connection's progress: connected, accepted with an actor number, in a room, scene loaded.
// Leaving a room takes it back to accepted.
struct Client {
  std::chrono::steady_clock::time_point since = std::chrono::steady_clock::now();
  uint32_t actor = 0;  // 0 until the version was accepted
  uint32_t room = 0;   // 0 when in no room
  bool sceneReady = false;
};

// Limits the replay list, and with it what a newcomer is sent: a room of two holds at most 64
// objects.
constexpr std::size_t kMaxObjectsPerPlayer = 32;
}  // namespace

struct RoomServer::Impl {
  Settings settings;
  ENetHost* host = nullptr;
  std::unordered_map<ENetPeer*, Client> clients;
  // Filled when a hello is accepted and emptied on disconnect; SendRoom uses it to get from a
  // member to its connection.
  std::unordered_map<uint32_t, ENetPeer*> peerOf;
  std::map<uint32_t, Room> rooms;
  // Both start at 1 because 0 stands for no actor and no room.
  uint32_t nextActor = 1, nextRoom = 1;
  // Atomic because stats() reads them from other threads while the serving thread counts.
  std::atomic<uint64_t> dropped{0}, relayedStates{0}, relayedCalls{0}, peerCount{0}, roomCount{0};
  std::atomic<double> cpuSeconds{0};
  uint64_t loggedDrops = 0;
  std::string selfHost;
  int selfPort = 0;
  // A std::map never moves its entries, which matters because `clients` is keyed by the peers'
  // addresses.
  std::map<int, ENetPeer> offlinePeers;  // the peers of Receive, never connected to anything

  RoomAddress AddressOf(const Room& r) const { return {selfHost, selfPort, r.id}; }
  // The directory hands back the host text this server gave it, so plain comparison is enough to
  // know its own rooms.
  bool IsHere(const RoomAddress& a) const { return a.host == selfHost && a.port == selfPort; }
  // A room of this server that can take one more player.
  Room* Joinable(uint32_t id) {
    // Checked again even after the directory offered a place, since the room may have filled,
    // closed or gone in the meantime.
    auto it = rooms.find(id);
    if (it == rooms.end()) return nullptr;
    Room& r = it->second;
    return r.open && r.visible && r.members.size() < r.maxPlayers ? &r : nullptr;
  }
  void Redirect(ENetPeer* peer, const RoomAddress& a) {
    Writer w(Msg::Redirect);
    w.Str(a.host).U32(static_cast<uint32_t>(a.port)).U32(a.room);
    Send(peer, w);
  }
  // A peer that never says which game it is only holds a place; it is let go after a while.
  void DropSilentPeers() {
    auto cutoff = std::chrono::steady_clock::now() - std::chrono::seconds(10);
    // The state test skips peers whose disconnection is already under way. The client entry stays
    // until the disconnect event arrives, so the map does not change during this loop.
    for (auto& [peer, c] : clients)
      if (!c.actor && c.since < cutoff && peer->state == ENET_PEER_STATE_CONNECTED) enet_peer_disconnect(peer, 0);
  }

  void KeepAlive() {
    // Full rooms are refreshed too, because a place may come free later; closed or hidden ones are
    // left out.
    std::vector<RoomAddress> open;
    for (auto& [id, r] : rooms)
      if (r.open && r.visible) open.push_back(AddressOf(r));
    if (!open.empty()) settings.directory->KeepAlive(open);
  }

  void Log(const std::string& line) {
    if (settings.log) settings.log(line);
    else std::fprintf(stderr, "jexaro_room_server: %s\n", line.c_str());
  }

  // A flood of bad packets must not become a flood of log lines: the first ones are logged,
  // then one in a thousand.
  void Drop(ENetPeer* peer, const std::string& why) {
    uint64_t n = ++dropped;
    // Drops 1 to 100 are logged, then numbers 1000, 2000 and so on; the count in the line shows
    // how many went by unseen.
    if (loggedDrops < 100 || n % 1000 == 0) {
      ++loggedDrops;
      char who[64];
      std::snprintf(who, sizeof who, "%08x:%u", peer ? peer->address.host : 0u, peer ? unsigned(peer->address.port) : 0u);
      Log("dropped a packet from " + std::string(who) + ": " + why + " (" + std::to_string(n) + " so far)");
    }
  }

  void Send(ENetPeer* peer, const Writer& w, uint8_t channel = room::kReliableChannel) {
    // Without the flag ENet may lose the packet but never delivers an older one after a newer one,
    // which suits poses that are soon replaced.
    uint32_t flags = channel == room::kReliableChannel ? ENET_PACKET_FLAG_RELIABLE : 0;
    ENetPacket* p = enet_packet_create(w.bytes().data(), w.bytes().size(), flags);
    // ENet owns the packet once it is queued; after a failed send it is still ours to free.
    if (enet_peer_send(peer, channel, p) < 0) enet_packet_destroy(p);
  }

  // To every member of `r` (except `skip`), only those that have loaded the room's scene when
  // `readyOnly`. One packet shared by all.
  void SendRoom(Room& r, const Writer& w, bool readyOnly, uint32_t skip = 0, uint8_t channel = room::kReliableChannel) {
    uint32_t flags = channel == room::kReliableChannel ? ENET_PACKET_FLAG_RELIABLE : 0;
    ENetPacket* p = enet_packet_create(w.bytes().data(), w.bytes().size(), flags);
    bool sent = false;
    for (uint32_t actor : r.members) {
      // The default of 0 skips nobody, as no actor has that number.
      if (actor == skip) continue;
      auto it = peerOf.find(actor);
      if (it == peerOf.end()) continue;
      if (readyOnly && !clients[it->second].sceneReady) continue;
      if (enet_peer_send(it->second, channel, p) == 0) sent = true;
    }
    // ENet frees a shared packet after its last delivery. If no peer took it, nobody else will
    // free it.
    if (!sent) enet_packet_destroy(p);
  }

  Room* RoomOf(const Client& c) {
    auto it = rooms.find(c.room);
    return it == rooms.end() ? nullptr : &it->second;
  }

  // The caller has made sure that the client is in no room and that this one has a free place. The
  // newcomer is added first, so the Joined message lists it too and names it as master in a new
  // room.
  void Join(ENetPeer* peer, Client& c, Room& r) {
    r.members.push_back(c.actor);
    r.scores[c.actor] = 0;
    if (r.members.size() == 1) r.master = c.actor;
    c.room = r.id;
    c.sceneReady = false;
    Writer w(Msg::Joined);
    w.U32(r.id).U8(r.maxPlayers).U32(r.master).Str(r.scene).U8(static_cast<uint8_t>(r.members.size()));
    for (uint32_t a : r.members) w.U32(a).I32(r.scores[a]);
    w.U8(r.open).U8(r.visible);
    Send(peer, w);
    Writer entered(Msg::PlayerEntered);
    entered.U32(c.actor);
    SendRoom(r, entered, false, c.actor);
  }

  void Leave(Client& c) {
    // Looked up before c.room is cleared, since that number is the only way to the room.
    Room* r = RoomOf(c);
    c.room = 0;
    c.sceneReady = false;
    if (!r) return;
    r->members.erase(std::remove(r->members.begin(), r->members.end(), c.actor), r->members.end());
    r->scores.erase(c.actor);
    std::erase_if(r->buffered, [&](const Instantiation& i) { return i.owner == c.actor; });
    if (r->members.empty()) {
      // The directory is told before the room is erased, because the address is made from it.
      settings.directory->Close(AddressOf(*r));
      rooms.erase(r->id);
      roomCount = rooms.size();
      return;
    }
    // Only a listed room gets its place back; releasing one of a closed room would offer it to
    // players again.
    if (r->open && r->visible) settings.directory->Release(AddressOf(*r), r->maxPlayers);
    // Members are kept in order of arrival, so the longest-standing one takes over. PlayerLeft
    // names the master even when it has not changed.
    if (r->master == c.actor) r->master = r->members.front();
    Writer w(Msg::PlayerLeft);
    w.U32(c.actor).U32(r->master);
    SendRoom(*r, w, false);
  }

  void OnPacket(ENetPeer* peer, const ENetPacket& packet, uint8_t channel) {
    auto cit = clients.find(peer);
    if (cit == clients.end()) return Drop(peer, "unknown peer");
    Client& c = cit->second;
    if (packet.dataLength == 0 || packet.dataLength > room::kMaxPacket) return Drop(peer, "bad size " + std::to_string(packet.dataLength));
    // Handlers read their fields first and then ask ok() and AtEnd() once, before anything
    // changes, so a packet that is too short or too long has no effect on the room.
    Reader in(packet.data, packet.dataLength);
    Msg type = static_cast<Msg>(in.U8());
    // Poses have to use the state channel and everything else the reliable one, so nobody can
    // choose another kind of delivery.
    if (channel != (type == Msg::State ? room::kStateChannel : room::kReliableChannel)) return Drop(peer, "wrong channel");

    if (type == Msg::Hello) {
      std::string version = in.Str();
      if (!in.ok() || !in.AtEnd() || c.actor) return Drop(peer, "bad hello");
      if (version != settings.gameVersion) {
        Writer w(Msg::Refused);
        w.Str("game version " + version + " does not match the server's " + settings.gameVersion);
        Send(peer, w);
        // The later variant lets the queued refusal go out before the connection closes.
        enet_peer_disconnect_later(peer, 0);
        return;
      }
      c.actor = nextActor++;
      peerOf[c.actor] = peer;
      Writer w(Msg::Welcome);
      w.U32(c.actor);
      Send(peer, w);
      return;
    }
    if (!c.actor) return Drop(peer, "message before hello");

    switch (type) {
      case Msg::JoinRandom: {
        if (!in.AtEnd() || c.room) return Drop(peer, "bad join");
        // Size 0 takes any room, and the null pointer means that none is opened when nothing is
        // free.
        std::optional<RoomAddress> a = settings.directory->Take(0, nullptr);
        if (a && !IsHere(*a)) return Redirect(peer, *a);
        if (a)
          if (Room* r = Joinable(a->room)) return Join(peer, c, *r);
        Writer w(Msg::JoinFailed);
        w.Str("no open room");
        return Send(peer, w);
      }
      case Msg::JoinRoom: {
        // Directory places are not taken here: a player who was redirected had one taken by the
        // server that sent it.
        uint32_t id = in.U32();
        if (!in.ok() || !in.AtEnd() || c.room) return Drop(peer, "bad room join");
        if (Room* r = Joinable(id)) return Join(peer, c, *r);
        Writer w(Msg::JoinFailed);
        w.Str("the room is gone");
        return Send(peer, w);
      }
      case Msg::CreateRoom: {
        uint8_t max = in.U8();
        if (!in.ok() || !in.AtEnd() || c.room || max < 1 || max > room::kMaxRoomPlayers) return Drop(peer, "bad create");
        // Join-or-create in one step: two players asking at once end up in the same room.
        RoomAddress mine{selfHost, selfPort, nextRoom};
        // An answer equal to `mine` means that the directory has opened our room; no answer also
        // leads to a new room here. The limit of four keeps stale places from holding up the
        // serving thread.
        for (int tries = 0; tries < 4; ++tries) {
          std::optional<RoomAddress> a = settings.directory->Take(max, &mine);
          if (!a || *a == mine) break;
          if (!IsHere(*a)) return Redirect(peer, *a);
          if (Room* r = Joinable(a->room)) return Join(peer, c, *r);
          // A place of one of our rooms that has filled or gone since: ask again.
        }
        // The same number went into `mine`, so nextRoom may not advance before this point, or the
        // directory would list a room that does not exist.
        Room& r = rooms[nextRoom];
        r.id = nextRoom++;
        r.maxPlayers = max;
        roomCount = rooms.size();
        return Join(peer, c, r);
      }
      case Msg::LeaveRoom:
        if (!in.AtEnd() || !c.room) return Drop(peer, "bad leave");
        return Leave(c);
      default:
        break;
    }

    // Everything else is addressed to a room, which must be the sender's own.
    uint32_t roomId = in.U32();
    Room* r = RoomOf(c);
    // Naming the room guards against late messages: one meant for a room the player has since left
    // is dropped instead of acting on the new one.
    if (!in.ok() || !r || roomId != r->id) return Drop(peer, "for a room the sender is not in");
    // View ids are dealt out in blocks per actor. With blocks of 1000, actor 3 would own 3000 to
    // 3999, and the ids below 1000 would belong to no player.
    auto owns = [&](uint32_t view) { return view / room::kViewsPerPlayer == c.actor; };

    switch (type) {
      case Msg::SetRoomFlags: {
        uint8_t open = in.U8(), visible = in.U8();
        if (!in.ok() || !in.AtEnd()) return Drop(peer, "bad room flags");
        // Told only when the room goes from listed to unlisted, so repeating the same flags does
        // not call the directory again.
        if (r->open && r->visible && !(open && visible)) settings.directory->Close(AddressOf(*r));
        r->open = open;
        r->visible = visible;
        Writer w(Msg::RoomFlags);
        w.U8(r->open).U8(r->visible);
        return SendRoom(*r, w, false);
      }
      case Msg::LoadScene: {
        std::string scene = in.Str();
        if (!in.ok() || !in.AtEnd() || !room::IsGoodName(scene)) return Drop(peer, "bad scene load");
        Writer w(Msg::SceneLoad);
        w.Str(scene);
        // Asking for the scene the room already has answers the sender alone; the others are not
        // made to load it again and the objects stay.
        if (scene == r->scene) return Send(peer, w);  // catching up with the room
        r->scene = scene;
        r->buffered.clear();
        // Everyone has to report ready again, and until then a member gets no objects, calls or
        // states meant for the new scene.
        for (uint32_t a : r->members) clients[peerOf[a]].sceneReady = false;
        return SendRoom(*r, w, false);
      }
      case Msg::SceneReady: {
        std::string scene = in.Str();
        // Comparing with the current scene refuses a late report for the one before it.
        if (!in.ok() || !in.AtEnd() || scene != r->scene || c.sceneReady) return Drop(peer, "bad scene ready");
        c.sceneReady = true;
        // Replayed in the order of creation. New objects cannot slip in between, as one thread
        // handles all packets.
        for (const Instantiation& i : r->buffered) {
          Writer w(Msg::Instantiated);
          w.U32(i.owner).U32(i.view).Str(i.tmpl).Floats(i.position, 3).Floats(i.rotation, 4);
          Send(peer, w);
        }
        return;
      }
      case Msg::Instantiate: {
        Instantiation i;
        i.owner = c.actor;
        i.view = in.U32();
        i.tmpl = in.Str();
        in.Floats(i.position, 3);
        in.Floats(i.rotation, 4);
        if (!in.ok() || !in.AtEnd() || !room::IsGoodName(i.tmpl)) return Drop(peer, "bad instantiation");
        if (!c.sceneReady || !owns(i.view)) return Drop(peer, "instantiation of an object not the sender's");
        std::size_t mine = 0;
        for (auto& b : r->buffered) {
          if (b.view == i.view) return Drop(peer, "object id taken");
          if (b.owner == c.actor) ++mine;
        }
        if (mine >= kMaxObjectsPerPlayer) return Drop(peer, "too many objects");
        Writer w(Msg::Instantiated);
        w.U32(i.owner).U32(i.view).Str(i.tmpl).Floats(i.position, 3).Floats(i.rotation, 4);
        SendRoom(*r, w, true, c.actor);
        r->buffered.push_back(std::move(i));
        return;
      }
      case Msg::Call: {
        uint32_t view = in.U32();
        std::string method = in.Str();
        uint8_t n = in.U8();
        float args[room::kMaxArgs];
        // Checked before the floats are read, because `args` has room for kMaxArgs and no more.
        if (n > room::kMaxArgs) return Drop(peer, "too many call arguments");
        in.Floats(args, n);
        if (!in.ok() || !in.AtEnd() || !room::IsGoodName(method)) return Drop(peer, "bad call");
        if (!c.sceneReady) return Drop(peer, "call before the scene loaded");
        // Objects of no player and the caller's own take any call; on another player's object the
        // method has to be on the settings' list.
        if (uint32_t owner = view / room::kViewsPerPlayer; owner != 0 && owner != c.actor) {
          const auto& allowed = settings.callsOnOthersObjects;
          if (std::find(allowed.begin(), allowed.end(), method) == allowed.end())
            return Drop(peer, "the call " + method + " on another player's object");
        }
        // To all, the caller included: every client sees the room's calls in the same order.
        Writer w(Msg::Called);
        w.U32(c.actor).U32(view).Str(method).U8(n).Floats(args, n);
        SendRoom(*r, w, true);
        ++relayedCalls;
        return;
      }
      case Msg::AddScore: {
        int32_t delta = in.I32();
        if (!in.ok() || !in.AtEnd()) return Drop(peer, "bad score");
        // A score stops at the ends of its 32 bits instead of wrapping round to the other end.
        int32_t& score = r->scores[c.actor];
        // The sum is made in 64 bits: 2147483647 plus 5 gives 2147483652, which is cut back to
        // 2147483647.
        score = static_cast<int32_t>(std::clamp<int64_t>(int64_t{score} + delta, INT32_MIN, INT32_MAX));
        Writer w(Msg::Score);
        w.U32(c.actor).I32(score);
        return SendRoom(*r, w, false);
      }
      case Msg::State: {
        uint32_t view = in.U32();
        room::Pose pose = in.PoseOf();
        if (!in.ok() || !in.AtEnd() || !owns(view) || !c.sceneReady) return Drop(peer, "bad state");
        Writer w(Msg::StateOf);
        w.U32(view).PoseOf(pose);
        SendRoom(*r, w, true, c.actor, room::kStateChannel);
        ++relayedStates;
        return;
      }
      default:
        return Drop(peer, "unknown message " + std::to_string(int(type)));
    }
  }

  void OnEvent(const ENetEvent& e) {
    switch (e.type) {
      case ENET_EVENT_TYPE_CONNECT:
        // ENet uses its peer slots again, so a new connection replaces whatever was stored under
        // the same address.
        clients[e.peer] = Client{};
        peerCount = clients.size();
        break;
      case ENET_EVENT_TYPE_RECEIVE:
        OnPacket(e.peer, *e.packet, e.channelID);
        // OnPacket only borrows the packet, whichever way it returns, so it is freed here.
        enet_packet_destroy(e.packet);
        break;
      case ENET_EVENT_TYPE_DISCONNECT: {
        // A peer that timed out half-way through its handshake was never seen connecting.
        auto it = clients.find(e.peer);
        if (it == clients.end()) break;
        // Leave needs the actor number, so the entries go afterwards.
        Leave(it->second);
        peerOf.erase(it->second.actor);
        clients.erase(it);
        peerCount = clients.size();
        break;
      }
      case ENET_EVENT_TYPE_NONE:
        break;
    }
  }
};

RoomServer::RoomServer(Settings settings) : impl_(std::make_unique<Impl>()) {
  impl_->settings = std::move(settings);
  if (!impl_->settings.directory) impl_->settings.directory = std::make_shared<MemoryRoomDirectory>();
}

RoomServer::~RoomServer() { Stop(); }

// Handles one packet as if `peer` had sent it. The first packet of a number connects it, and null
// data disconnects it.
void RoomServer::Receive(int peer, uint8_t channel, const uint8_t* data, std::size_t size) {
  if (running_) return;  // the serving thread owns the rooms
  ENetEvent e{};
  auto it = impl_->offlinePeers.find(peer);
  if (it == impl_->offlinePeers.end()) {
    if (!data) return;
    // A peer that was never connected: whatever is sent to it is refused and dropped.
    it = impl_->offlinePeers.emplace(peer, ENetPeer{}).first;
    // The number goes into the port, so lines about dropped packets show which peer it was.
    it->second.address.port = static_cast<enet_uint16>(peer);
    e.type = ENET_EVENT_TYPE_CONNECT;
    e.peer = &it->second;
    impl_->OnEvent(e);
  }
  e.peer = &it->second;
  if (!data) {
    e.type = ENET_EVENT_TYPE_DISCONNECT;
    impl_->OnEvent(e);
    // Erased last, as the disconnect event still uses the peer's address.
    impl_->offlinePeers.erase(it);
    return;
  }
  ENetPacket packet{};
  packet.data = const_cast<uint8_t*>(data);
  packet.dataLength = size;
  impl_->OnPacket(e.peer, packet, channel);
}

bool RoomServer::Start(const std::string& host, int port) {
  InitENetOnce();
  ENetAddress address{};
  // Tries the text as a numeric address first and then as a host name.
  if (enet_address_set_host_ip(&address, host.c_str()) != 0 && enet_address_set_host(&address, host.c_str()) != 0) return false;
  address.port = static_cast<enet_uint16>(port);
  impl_->host = enet_host_create(&address, impl_->settings.maxPeers, room::kChannels, 0, 0);
  if (!impl_->host) return false;
  port_ = impl_->host->address.port;
  if (port_ == 0) {
    // Asked for any port: read back the one the system gave.
    ENetAddress bound{};
    if (enet_socket_get_address(impl_->host->socket, &bound) == 0) port_ = bound.port;
  }
  // Set before the thread starts, because the handlers put this address into the directory.
  impl_->selfHost = impl_->settings.advertiseHost.empty() ? host : impl_->settings.advertiseHost;
  impl_->selfPort = port_;
  // Has to be true before the thread looks at it, or its loop would end at once.
  running_ = true;
  thread_ = std::thread([this] {
    auto nextKeepAlive = std::chrono::steady_clock::now();
    ENetEvent e;
    int turns = 0;
    while (running_) {
      if (auto now = std::chrono::steady_clock::now(); now >= nextKeepAlive) {
        // Twice a second, well within the 3000 ms for which a Redis entry lives by default, so a
        // few late turns do not lose a room.
        nextKeepAlive = now + std::chrono::milliseconds(500);
        impl_->KeepAlive();
        impl_->DropSilentPeers();
      }
      if (++turns % 64 == 0) {
        timespec cpu{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
        impl_->cpuSeconds = double(cpu.tv_sec) + cpu.tv_nsec * 1e-9;
      }
      // Every event fetched is handled before the next wait.
      int got = enet_host_service(impl_->host, &e, 1);
      while (got > 0) {
        impl_->OnEvent(e);
        got = enet_host_check_events(impl_->host, &e);
      }
      if (got < 0) impl_->Log("the host reported a socket error");
    }
  });
  return true;
}

void RoomServer::Stop() {
  // The exchange lets only one call through, so the destructor may follow an explicit Stop.
  if (!running_.exchange(false)) return;
  // The thread uses the host until it ends, so it is joined before the host is destroyed.
  if (thread_.joinable()) thread_.join();
  enet_host_destroy(impl_->host);
  impl_->host = nullptr;
}

// May be called while serving. Each number is read on its own, so together they need not show one
// moment, and the CPU time is refreshed every 64 turns.
RoomServer::Stats RoomServer::stats() const {
  Stats s;
  s.peers = impl_->peerCount;
  s.rooms = impl_->roomCount;
  s.dropped = impl_->dropped;
  s.relayedStates = impl_->relayedStates;
  s.relayedCalls = impl_->relayedCalls;
  s.cpuSeconds = impl_->cpuSeconds;
  return s;
}
