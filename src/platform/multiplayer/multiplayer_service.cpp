/*
 * Keeps one client's link to a room server over ENet and turns the packets that arrive into room
 * state, spawned objects and callbacks. The static service methods all work on one shared Client.
 * Requests go out through Send, while Poll, run from BeginFrame, fetches ENet events and hands
 * each packet to OnPacket, which checks it, updates the state and then reports. A link goes
 * through connect, Hello and Welcome before a room can be joined or created, and room calls do
 * nothing or log an error until Joined has set roomId. Code that sends for a scene calls
 * MarkSceneReady first, so the server hears of the open scene before its traffic.
 */
#include "platform/multiplayer/multiplayer_service.h"

#include <enet/enet.h>

#include <algorithm>
#include <chrono>
#include <charconv>
#include <cstdint>
#include <map>
#include <mutex>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
#include "platform/multiplayer/network_view.h"

using room::Msg;
using room::Reader;
using room::Writer;

namespace {

struct Client : EngineSystem {
  // Connecting waits for ENet's connect event, Handshake has sent Hello and waits for Welcome, and
  // Up may ask for rooms. Off also covers a client that was closed or never connected.
  enum class Link { Off, Connecting, Handshake, Up };
  std::string host = "127.0.0.1";
  int port = 5055;
  ENetHost* enet = nullptr;
  ENetPeer* peer = nullptr;
  Link link = Link::Off;
  std::string version, refusal;
  int actor = 0;
  std::string linkHost;  // the server of the link: the configured one, or where a redirect sent us
  int linkPort = 0;
  uint32_t pendingRoom = 0;  // the room a redirect named, joined once the new link is up

  // Zero means outside a room; the room requests and the room-scoped messages are checked against
  // it.
  uint32_t roomId = 0;
  int maxPlayers = 0, master = 0;
  bool open = true, visible = true;
  std::vector<int> players;
  std::map<int, int> scores;
  std::string roomScene;
  bool readySent = false;
  int nextView = 1;

  std::vector<MultiplayerCallbacks*> callbacks;
  // Keyed by view ID and not owning. ClearRoom leaves it alone, as the objects stay in the scene
  // on screen after the room is left.
  std::map<int, NetworkView*> views;
  MultiplayerService::TemplateFactory factory;

  void BeginFrame() override { Poll(); }
  // enet_peer_send only queues a packet; flushing here sends what the frame's scripts queued now
  // instead of at the next poll.
  void EndFrame() override {
    if (enet) enet_host_flush(enet);
  }

  void Hook() { Engine::Get().AddSystem(this); }

  // Walks a copy of the list, because a callback may add or remove listeners while it runs. The
  // second look in the real list skips one that was removed, and perhaps destroyed, by an earlier
  // callback. A listener added meanwhile first hears the next event.
  template <class Fn> void Report(Fn fn) {
    for (MultiplayerCallbacks* c : std::vector<MultiplayerCallbacks*>(callbacks))
      if (std::find(callbacks.begin(), callbacks.end(), c) != callbacks.end()) fn(*c);
  }

  // Works from Handshake on, since Hello itself has to go out before the link is Up; earlier than
  // that the message is silently discarded.
  void Send(const Writer& w, uint8_t channel = room::kReliableChannel) {
    if (!peer || link == Link::Off || link == Link::Connecting) return;
    // On the other channel a packet may be lost, and ENet discards one that arrives after a newer
    // one.
    uint32_t flags = channel == room::kReliableChannel ? ENET_PACKET_FLAG_RELIABLE : 0;
    ENetPacket* p = enet_packet_create(w.bytes().data(), w.bytes().size(), flags);
    // ENet takes over the packet only when the send succeeds; after a failure it is still ours to
    // free.
    if (enet_peer_send(peer, channel, p) < 0) enet_packet_destroy(p);
  }

  // Tells the room this client has the room's scene open, so it gets the scene's objects and
  // calls from now on. Comes before anything the new scene's scripts send.
  void MarkSceneReady() {
    // Sent once per scene load: readySent blocks repeats until SceneLoad or Joined resets it.
    // While the old scene is still active the names differ, and a later call tries again.
    if (!roomId || readySent || roomScene.empty() || SceneManager::ActiveSceneName() != roomScene) return;
    readySent = true;
    Writer w(Msg::SceneReady);
    w.U32(roomId).Str(roomScene);
    Send(w);
  }

  // Leaves open and visible at their last values, and nextView too, so view numbering runs on from
  // room to room.
  void ClearRoom() {
    roomId = 0;
    players.clear();
    scores.clear();
    roomScene.clear();
    readySent = false;
    master = maxPlayers = 0;
  }

  // Only starts the attempt: true means ENet is trying, and the outcome comes later through Poll.
  // The caller must have no host open, since `enet` is overwritten here.
  bool Open(const std::string& toHost, int toPort) {
    ENetAddress address{};
    // A numeric address is tried first, which spares it the name lookup; that lookup may block.
    if (enet_address_set_host_ip(&address, toHost.c_str()) != 0 && enet_address_set_host(&address, toHost.c_str()) != 0) {
      Log::Error("Multiplayer: no address " + toHost);
      return false;
    }
    address.port = static_cast<enet_uint16>(toPort);
    // A null address makes a host that accepts no incoming connections; it has room for one peer,
    // and the zeros set no bandwidth limit.
    enet = enet_host_create(nullptr, 1, room::kChannels, 0, 0);
    if (!enet) {
      Log::Error("Multiplayer: cannot open a socket");
      return false;
    }
    peer = enet_host_connect(enet, &address, room::kChannels, 0);
    if (!peer) {
      Close();
      return false;
    }
    // A lost server shows within a few seconds rather than ENet's half a minute.
    enet_peer_timeout(peer, 8, 2000, 5000);
    linkHost = toHost;
    linkPort = toPort;
    refusal.clear();
    link = Link::Connecting;
    return true;
  }

  // The open room is on another server: over there, as quietly as possible.
  void FollowRedirect(const std::string& toHost, int toPort, uint32_t room) {
    Log::Info("Multiplayer: the open room is on " + toHost + ":" + std::to_string(toPort));
    Close();
    // Set after Open, because Close zeroes pendingRoom. Welcome from the new server then reads it.
    if (Open(toHost, toPort)) pendingRoom = room;
  }

  // Drops link and room without calling OnDisconnected: enet_peer_disconnect_now tells the server
  // at once but raises no local event. That keeps a redirect or a deliberate Disconnect quiet.
  void Close() {
    // The peer lives in the host's memory, so it has to be told before the host is destroyed.
    if (peer) enet_peer_disconnect_now(peer, 0);
    if (enet) enet_host_destroy(enet);
    enet = nullptr;
    peer = nullptr;
    link = Link::Off;
    actor = 0;
    pendingRoom = 0;
    ClearRoom();
  }

  void Poll() {
    if (!enet) return;
    MarkSceneReady();
    ENetEvent e;
    // Every event fetched is handled; a handler may close the link, which ends the loop.
    while (enet && enet_host_service(enet, &e, 0) > 0) {
      switch (e.type) {
        case ENET_EVENT_TYPE_CONNECT: {
          // The link state moves first, because Send discards messages while Connecting.
          link = Link::Handshake;
          Writer w(Msg::Hello);
          w.Str(version);
          Send(w);
          break;
        }
        case ENET_EVENT_TYPE_RECEIVE:
          OnPacket(*e.packet);
          // A received packet belongs to the receiver, not to the host, so it can still be freed
          // here when OnPacket has closed the link. After a redirect the loop carries on with the
          // new host.
          enet_packet_destroy(e.packet);
          break;
        case ENET_EVENT_TYPE_DISCONNECT: {
          // Worked out before Close, which sets the link to Off and would lose the difference
          // between never reaching the server and losing it. A reason stored by Refused comes
          // before both.
          std::string cause = !refusal.empty()                  ? refusal
                              : link == Link::Connecting ? "could not reach the room server at " + linkHost + ":" + std::to_string(linkPort)
                                                         : "lost the connection to the room server";
          Log::Warning("Multiplayer: disconnected: " + cause);
          Close();
          refusal.clear();
          // Reported last, with the client already closed, so a listener may call
          // ConnectUsingSettings straight away; with the old host still open that call would
          // return without connecting.
          Report([&](MultiplayerCallbacks& c) { c.OnDisconnected(cause); });
          return;
        }
        case ENET_EVENT_TYPE_NONE:
          break;
      }
    }
  }

  void Dropped(const std::string& why) { Log::Error("Multiplayer: dropped a message from the room server: " + why); }

  // Messages that change the room are read into locals first and stored only if the reader is
  // still good and nothing is left over, so a short or overlong one changes nothing.
  void OnPacket(const ENetPacket& packet) {
    if (packet.dataLength == 0 || packet.dataLength > room::kMaxPacket) return Dropped("bad size");
    Reader in(packet.data, packet.dataLength);
    Msg type = static_cast<Msg>(in.U8());
    // What the room sent before it heard that this client left it is no longer ours; calls and
    // states still reach the objects of the scene on screen.
    bool roomScoped = type == Msg::PlayerEntered || type == Msg::PlayerLeft || type == Msg::RoomFlags ||
                      type == Msg::SceneLoad || type == Msg::Instantiated || type == Msg::Score;
    if (roomScoped && !roomId) return;
    switch (type) {
      case Msg::Welcome: {
        int a = static_cast<int>(in.U32());
        // Accepted only during the handshake, so a second Welcome on a running link is dropped and
        // cannot change the actor number.
        if (!in.ok() || !in.AtEnd() || link != Link::Handshake) return Dropped("bad welcome");
        actor = a;
        link = Link::Up;
        if (pendingRoom) {
          // Half-way through a join: the room's server takes us in directly.
          Writer w(Msg::JoinRoom);
          w.U32(pendingRoom);
          // Cleared before the return, so the room is asked for once. OnConnectedToMaster is
          // skipped on this path; the game next hears OnJoinedRoom if the join succeeds.
          pendingRoom = 0;
          Send(w);
          return;
        }
        Report([](MultiplayerCallbacks& c) { c.OnConnectedToMaster(); });
        return;
      }
      case Msg::Redirect: {
        std::string toHost = in.Str();
        uint32_t toPort = in.U32(), room = in.U32();
        // The port is checked while still 32 bits wide: 65536 cut to 16 bits would become 0. A
        // redirect received inside a room is dropped.
        if (!in.ok() || !in.AtEnd() || roomId || toPort == 0 || toPort > 65535 || !room::IsGoodName(toHost))
          return Dropped("bad redirect");
        FollowRedirect(toHost, static_cast<int>(toPort), room);
        return;
      }
      case Msg::Refused: {
        // Only kept for now; listeners get it as the cause when the disconnect event arrives.
        refusal = in.Str();
        if (!in.ok()) refusal = "refused by the room server";
        Log::Error("Multiplayer: the room server refused us: " + refusal);
        return;
      }
      case Msg::JoinFailed: {
        std::string why = in.Str();
        Report([&](MultiplayerCallbacks& c) { c.OnJoinRandomFailed(why); });
        return;
      }
      case Msg::Joined: {
        uint32_t id = in.U32();
        int max = in.U8();
        int m = static_cast<int>(in.U32());
        std::string scene = in.Str();
        int n = in.U8();
        std::vector<int> list;
        std::map<int, int> sc;
        // Stops as soon as the reader fails, so a count larger than the data does not fill the
        // list with made-up players.
        for (int i = 0; i < n && in.ok(); ++i) {
          int a = static_cast<int>(in.U32());
          sc[a] = in.I32();
          list.push_back(a);
        }
        // Declarators are initialised from left to right, so open is read before visible, as sent.
        bool o = in.U8(), v = in.U8();
        if (!in.ok() || !in.AtEnd() || roomId) return Dropped("bad room join");
        roomId = id;
        maxPlayers = max;
        master = m;
        roomScene = scene;
        readySent = false;
        players = list;
        scores = sc;
        open = o;
        visible = v;
        Report([](MultiplayerCallbacks& c) { c.OnJoinedRoom(); });
        return;
      }
      case Msg::PlayerEntered: {
        int a = static_cast<int>(in.U32());
        if (!in.ok() || !in.AtEnd()) return Dropped("bad player entry");
        players.push_back(a);
        scores[a] = 0;
        Report([&](MultiplayerCallbacks& c) { c.OnPlayerEnteredRoom(a); });
        return;
      }
      case Msg::PlayerLeft: {
        int a = static_cast<int>(in.U32());
        int m = static_cast<int>(in.U32());
        if (!in.ok() || !in.AtEnd()) return Dropped("bad player exit");
        players.erase(std::remove(players.begin(), players.end(), a), players.end());
        scores.erase(a);
        // Stored before the report, so IsMasterClient already gives the new answer inside
        // OnPlayerLeftRoom.
        master = m;
        // The leaver's objects go with them.
        for (auto& [id, view] : views)
          if (view->ownerActor == a) GameObject::Destroy(view->gameObject);
        Report([&](MultiplayerCallbacks& c) { c.OnPlayerLeftRoom(a); });
        return;
      }
      case Msg::RoomFlags: {
        bool o = in.U8(), v = in.U8();
        if (!in.ok() || !in.AtEnd()) return Dropped("bad room flags");
        open = o;
        visible = v;
        return;
      }
      case Msg::SceneLoad: {
        std::string scene = in.Str();
        if (!in.ok() || !in.AtEnd()) return Dropped("bad scene load");
        // Checked before roomScene changes; an unknown name leaves the current scene and its ready
        // mark as they were.
        if (!SceneManager::IsRegistered(scene)) return Dropped("unknown scene " + scene);
        roomScene = scene;
        readySent = false;
        SceneManager::LoadScene(scene);
        return;
      }
      case Msg::Instantiated: {
        int owner = static_cast<int>(in.U32());
        int view = static_cast<int>(in.U32());
        std::string name = in.Str();
        float p[3], r[4];
        in.Floats(p, 3);
        in.Floats(r, 4);
        if (!in.ok() || !in.AtEnd()) return Dropped("bad instantiation");
        // IDs must be unique, since calls and states find their object by ID alone.
        if (views.count(view)) return Dropped("object " + std::to_string(view) + " exists");
        Spawn(name, {p[0], p[1], p[2]}, {r[0], r[1], r[2], r[3]}, view, owner);
        return;
      }
      case Msg::Called: {
        int sender = static_cast<int>(in.U32());
        int view = static_cast<int>(in.U32());
        std::string method = in.Str();
        int n = in.U8();
        // Checked before the vector is sized from the count.
        if (n > room::kMaxArgs) return Dropped("too many call arguments");
        std::vector<float> args(n);
        in.Floats(args.data(), n);
        if (!in.ok() || !in.AtEnd()) return Dropped("bad call");
        auto it = views.find(view);
        if (it == views.end()) {
          Log::Error("Multiplayer: dropped the call " + method + " for unknown object " + std::to_string(view));
          return;
        }
        it->second->Dispatch(method, args, sender);
        return;
      }
      case Msg::Score: {
        int a = static_cast<int>(in.U32());
        int s = in.I32();
        if (!in.ok() || !in.AtEnd()) return Dropped("bad score");
        scores[a] = s;
        return;
      }
      case Msg::StateOf: {
        int view = static_cast<int>(in.U32());
        room::Pose pose = in.PoseOf();
        if (!in.ok() || !in.AtEnd()) return Dropped("bad state");
        auto it = views.find(view);
        // States for our own objects are ignored, as this client is the one that moves them.
        // Unlike a call for an unknown object, a state for one is not logged.
        if (it == views.end() || it->second->isMine) return;  // a state of an object not shown (yet)
        if (auto* sync = it->second->gameObject->GetComponent<NetworkTransformSync>()) sync->OnState(pose);
        return;
      }
      default:
        return Dropped("unknown message " + std::to_string(int(type)));
    }
  }

  // Shared by Instantiate, for our own objects, and the Instantiated message, for other players'.
  // Null means no factory is set or it does not know the name.
  GameObject* Spawn(const std::string& name, const Vector3& position, const Quaternion& rotation, int view, int owner) {
    if (!factory) {
      Log::Error("Multiplayer: no template factory for " + name);
      return nullptr;
    }
    bool mine = owner == actor;
    GameObject* g = factory(name, position, rotation, mine);
    if (!g) {
      Log::Error("Multiplayer: no template " + name);
      return nullptr;
    }
    auto* nv = g->GetComponent<NetworkView>();
    // A template need not carry the network components; missing ones are added, so calls and
    // states have something to arrive at.
    if (!nv) nv = g->AddComponent<NetworkView>();
    nv->ownerActor = owner;
    nv->isMine = mine;
    nv->SetViewID(view);
    if (!g->GetComponent<NetworkTransformSync>()) g->AddComponent<NetworkTransformSync>();
    return g;
  }
};

// Built on first use, so listeners and views can register before any connection exists.
Client& C() {
  static Client client;
  return client;
}

// ENet has to be initialised before its other functions are used; later connects pass straight
// through.
void InitENetOnce() {
  static std::once_flag once;
  std::call_once(once, [] { enet_initialize(); });
}

}  // namespace

// Takes the listener off the list as it dies, so Report, even one under way, does not call it
// again.
MultiplayerCallbacks::~MultiplayerCallbacks() { MultiplayerService::RemoveCallbacks(this); }

bool MultiplayerService::SetServerAddress(const std::string& hostPort) {
  // Splits at the last colon, so the port is whatever follows it. "host:5055" passes; ":5055",
  // "host:", "host:5055x" and "host:70000" are refused before anything is stored. An open link is
  // not touched, as the address is read at the next connect.
  auto colon = hostPort.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  int p = 0;
  const char* b = hostPort.data() + colon + 1;
  const char* e = hostPort.data() + hostPort.size();
  auto r = std::from_chars(b, e, p);
  if (r.ec != std::errc() || r.ptr != e || p < 1 || p > 65535) return false;
  C().host = hostPort.substr(0, colon);
  C().port = p;
  return true;
}

// The configured address, which differs from the link's own after a redirect.
std::string MultiplayerService::ServerAddress() { return C().host + ":" + std::to_string(C().port); }

bool MultiplayerService::ConnectUsingSettings(const std::string& gameVersion) {
  Client& c = C();
  c.Hook();
  // A connection open or under way counts as success, and its game version stays as it was.
  if (c.enet) return true;
  InitENetOnce();
  c.version = gameVersion;
  return c.Open(c.host, c.port);
}

void MultiplayerService::Disconnect() { C().Close(); }
bool MultiplayerService::IsConnected() { return C().link == Client::Link::Up; }

// Ignored unless the link is Up and no room is joined. The answer comes through Poll as Joined,
// JoinFailed or a redirect.
void MultiplayerService::JoinRandomRoom() {
  Client& c = C();
  c.Hook();
  if (c.link != Client::Link::Up || c.roomId) return;
  c.Send(Writer(Msg::JoinRandom));
}

void MultiplayerService::CreateRoom(int maxPlayers) {
  Client& c = C();
  c.Hook();
  if (c.link != Client::Link::Up || c.roomId) return;
  Writer w(Msg::CreateRoom);
  // Clamped before it is narrowed to a byte: 256 would otherwise turn into 0. A request for 0 or
  // fewer becomes 1.
  w.U8(static_cast<uint8_t>(std::clamp(maxPlayers, 1, int(room::kMaxRoomPlayers))));
  c.Send(w);
}

void MultiplayerService::LeaveRoom() {
  Client& c = C();
  if (!c.roomId) return;
  c.Send(Writer(Msg::LeaveRoom));
  // Sends the message now instead of at the end of the frame. The link stays up, so another room
  // can be joined.
  if (c.enet) enet_host_flush(c.enet);
  c.ClearRoom();
}

bool MultiplayerService::InRoom() { return C().roomId != 0; }
int MultiplayerService::PlayerCount() { return static_cast<int>(C().players.size()); }
int MultiplayerService::MaxPlayers() { return C().maxPlayers; }
// The room check matters: with no link both master and actor are 0 and would compare equal.
bool MultiplayerService::IsMasterClient() { return C().roomId && C().master == C().actor; }
int MultiplayerService::LocalActor() { return C().actor; }
bool MultiplayerService::RoomOpen() { return C().open; }
bool MultiplayerService::RoomVisible() { return C().visible; }

// Only asks the server; RoomOpen and RoomVisible change when a RoomFlags message comes back.
void MultiplayerService::SetRoomOpenAndVisible(bool open, bool visible) {
  Client& c = C();
  if (!c.roomId) return;
  Writer w(Msg::SetRoomFlags);
  w.U32(c.roomId).U8(open).U8(visible);
  c.Send(w);
}

// Does not load anything itself. This client too changes scene only when the server's SceneLoad
// arrives.
void MultiplayerService::LoadLevel(const std::string& scene) {
  Client& c = C();
  c.Hook();
  if (!c.roomId) {
    Log::Error("Multiplayer: LoadLevel outside a room");
    return;
  }
  Writer w(Msg::LoadScene);
  w.U32(c.roomId).Str(scene);
  c.Send(w);
}

void MultiplayerService::SetTemplateFactory(TemplateFactory factory) { C().factory = std::move(factory); }

GameObject* MultiplayerService::Instantiate(const std::string& templateName, const Vector3& position,
                                            const Quaternion& rotation, int /*group*/) {
  Client& c = C();
  c.Hook();
  if (!c.roomId) {
    Log::Error("Multiplayer: Instantiate outside a room");
    return nullptr;
  }
  c.MarkSceneReady();
  // Each actor has its own block of IDs. With a block of 1000, say, actor 3 would use 3001 to 3999
  // and then start again at 3001; the block's first number, 3000, is never given out.
  int view = c.actor * static_cast<int>(room::kViewsPerPlayer) + c.nextView;
  c.nextView = c.nextView % (static_cast<int>(room::kViewsPerPlayer) - 1) + 1;
  GameObject* g = c.Spawn(templateName, position, rotation, view, c.actor);
  // The local copy is made first and needs no round trip; if that fails, nothing is sent, so other
  // clients do not hear of an object this one lacks.
  if (!g) return nullptr;
  Writer w(Msg::Instantiate);
  w.U32(c.roomId).U32(view).Str(templateName).F32(position.x).F32(position.y).F32(position.z);
  w.F32(rotation.x).F32(rotation.y).F32(rotation.z).F32(rotation.w);
  c.Send(w);
  return g;
}

void MultiplayerService::AddScore(int delta) {
  Client& c = C();
  if (!c.roomId) return;
  // As the server counts it: stopped at the ends of 32 bits, never wrapped round.
  int& score = c.scores[c.actor];
  // Summed in 64 bits so the clamp sees the true total: 2147483647 plus 1 stays 2147483647. The
  // local value shows at once, the server is sent only the change, and a Score message later
  // overwrites it.
  score = static_cast<int>(std::clamp<int64_t>(int64_t{score} + delta, INT32_MIN, INT32_MAX));
  Writer w(Msg::AddScore);
  w.U32(c.roomId).I32(delta);
  c.Send(w);
}

int MultiplayerService::GetScore(int actor) {
  // Looks up without operator[], which would add an entry for an unknown actor.
  auto it = C().scores.find(actor);
  return it == C().scores.end() ? 0 : it->second;
}

void MultiplayerService::AddCallbacks(MultiplayerCallbacks* cb) {
  auto& list = C().callbacks;
  // Registering twice has no effect, so a listener hears each event once. The pointer is not
  // owned.
  if (std::find(list.begin(), list.end(), cb) == list.end()) list.push_back(cb);
}

void MultiplayerService::RemoveCallbacks(MultiplayerCallbacks* cb) {
  auto& list = C().callbacks;
  list.erase(std::remove(list.begin(), list.end(), cb), list.end());
}

double MultiplayerService::Clock() {
  using namespace std::chrono;
  // A steady clock does not jump when the system time is changed.
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void MultiplayerService::Poll() { C().Poll(); }

void MultiplayerService::Receive(const uint8_t* data, std::size_t size) {
  Client& c = C();
  // Welcome is accepted only in Handshake, so without this a client with no link would drop it.
  if (c.link == Client::Link::Off) c.link = Client::Link::Handshake;
  ENetPacket packet{};
  // ENet's field is not const, but OnPacket only reads the bytes. They stay the caller's, and this
  // stack packet is never given to ENet to free.
  packet.data = const_cast<uint8_t*>(data);
  packet.dataLength = size;
  c.OnPacket(packet);
}

void MultiplayerService::SendCall(int viewID, const std::string& method, const std::vector<float>& args) {
  Client& c = C();
  c.Hook();
  if (!c.roomId) return;
  c.MarkSceneReady();
  // Cut short, a call would arrive as another one; it is not sent at all.
  if (args.size() > room::kMaxArgs) {
    Log::Error("Multiplayer: the call " + method + " has " + std::to_string(args.size()) + " arguments, more than " +
               std::to_string(room::kMaxArgs) + "; not sent");
    return;
  }
  Writer w(Msg::Call);
  int n = static_cast<int>(args.size());
  w.U32(c.roomId).U32(static_cast<uint32_t>(viewID)).Str(method).U8(static_cast<uint8_t>(n)).Floats(args.data(), n);
  c.Send(w);
}

void MultiplayerService::SendState(int viewID, const room::Pose& pose) {
  Client& c = C();
  c.Hook();
  if (!c.roomId) return;
  c.MarkSceneReady();
  Writer w(Msg::State);
  w.U32(c.roomId).U32(static_cast<uint32_t>(viewID)).PoseOf(pose);
  // Goes unreliably: a lost pose is soon replaced by a newer one, so resending it would only bring
  // old data.
  c.Send(w, room::kStateChannel);
}

// A view registered under an ID already in use takes its place.
void MultiplayerService::RegisterView(NetworkView* view) { C().views[view->viewID] = view; }

void MultiplayerService::UnregisterView(NetworkView* view) {
  auto& v = C().views;
  auto it = v.find(view->viewID);
  // Removes the entry only if it still points to this view; otherwise an old view going away would
  // unregister the one that took over its ID.
  if (it != v.end() && it->second == view) v.erase(it);
}
