#pragma once
// The realtime multiplayer service as the game uses it, over our own room server: connect with a
// game version, join a random open room or create one, the room's player count, open and visible
// flags and master client, a scene load every client of the room follows, networked copies of
// objects built from a template name, remote calls by method name to all clients, per-player
// scores, leave. Everything it reports arrives on the main thread, at the start of a frame.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/multiplayer/room_protocol.h"

class GameObject;
class NetworkView;

// What the service reports; scene scripts that want it register with AddCallbacks.
class MultiplayerCallbacks {
 public:
  virtual ~MultiplayerCallbacks();
  virtual void OnConnectedToMaster() {}
  virtual void OnJoinRandomFailed(const std::string& /*message*/) {}
  virtual void OnJoinedRoom() {}
  virtual void OnPlayerEnteredRoom(int /*actor*/) {}
  virtual void OnPlayerLeftRoom(int /*actor*/) {}
  virtual void OnDisconnected(const std::string& /*cause*/) {}
};

class MultiplayerService {
 public:
  // Builds the networked copy of a template; `isMine` tells this client's own copy from the
  // copies of other players' objects. Answers null for a name it does not know.
  using TemplateFactory =
      std::function<GameObject*(const std::string& name, const Vector3& position, const Quaternion& rotation, bool isMine)>;

  static constexpr const char* DefaultAddress = "127.0.0.1:5055";
  // "host:port" of the room server; false (and the old address kept) when it is not one.
  static bool SetServerAddress(const std::string& hostPort);
  static std::string ServerAddress();

  static bool ConnectUsingSettings(const std::string& gameVersion);
  static void Disconnect();
  static bool IsConnected();  // connected and the version accepted
  static void JoinRandomRoom();
  static void CreateRoom(int maxPlayers);
  static void LeaveRoom();

  static bool InRoom();
  static int PlayerCount();
  static int MaxPlayers();
  static bool IsMasterClient();
  static int LocalActor();
  static bool RoomOpen();
  static bool RoomVisible();
  static void SetRoomOpenAndVisible(bool open, bool visible);

  // The room loads `scene` on every client, this one included.
  static void LoadLevel(const std::string& scene);
  static void SetTemplateFactory(TemplateFactory factory);
  static GameObject* Instantiate(const std::string& templateName, const Vector3& position, const Quaternion& rotation,
                                 int group = 0);
  static void AddScore(int delta);
  static int GetScore(int actor);

  static void AddCallbacks(MultiplayerCallbacks* c);
  static void RemoveCallbacks(MultiplayerCallbacks* c);

  // The network clock (seconds, real time), the same for every process on a machine.
  static double Clock();
  // Handles what arrived; the engine calls it at the start of every frame once a connection is up.
  static void Poll();
  // Handles `size` bytes as a packet from the room server. A client with no link takes them as
  // the server's side of a handshake it has begun. Replays of captured traffic and the fuzzing
  // harness use it.
  static void Receive(const uint8_t* data, std::size_t size);

  // For NetworkView and the state sync.
  static void SendCall(int viewID, const std::string& method, const std::vector<float>& args);
  static void SendState(int viewID, const room::Pose& pose);
  static void RegisterView(NetworkView* view);
  static void UnregisterView(NetworkView* view);
};
