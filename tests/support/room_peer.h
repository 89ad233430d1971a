#pragma once
// A bare ENet peer of the room server for tests and the load client: sends any bytes on any
// channel (well-formed messages or not) and collects what the server sends back.
#include <enet/enet.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/multiplayer/room_protocol.h"

class RoomPeer {
 public:
  struct Message {
    room::Msg type;
    std::vector<uint8_t> bytes;
    uint8_t channel = 0;
    room::Reader Body() const { return room::Reader(bytes.data() + 1, bytes.size() - 1); }
  };

  explicit RoomPeer(int port, const std::string& host = "127.0.0.1");
  ~RoomPeer();
  RoomPeer(const RoomPeer&) = delete;
  RoomPeer& operator=(const RoomPeer&) = delete;

  bool Connected() const { return connected_; }
  bool Disconnected() const { return disconnected_; }
  void Send(const room::Writer& w, uint8_t channel = room::kReliableChannel);
  void SendRaw(const std::vector<uint8_t>& bytes, uint8_t channel = room::kReliableChannel, bool reliable = true);
  // Serves the host for up to `seconds`, until `done` (checked after every event).
  bool RunUntil(const std::function<bool()>& done, double seconds = 5);
  // Waits for the next message of `type` (kept in `received` too); false on time-out.
  bool WaitFor(room::Msg type, Message* out = nullptr, double seconds = 5);
  void Service(int timeoutMs = 0);

  // Hello and Welcome; then join-or-create a room for `maxPlayers`.
  bool Hello(const std::string& version = "1");
  bool CreateRoom(int maxPlayers = 2);
  bool LoadAndReady(const std::string& scene);

  uint32_t actor = 0, roomId = 0;
  std::vector<Message> received;
  std::function<void(const Message&)> onMessage;

 private:
  ENetHost* host_ = nullptr;
  ENetPeer* peer_ = nullptr;
  bool connected_ = false, disconnected_ = false;
  std::size_t seen_ = 0;
};

// A UDP relay between clients and a server that holds every datagram back by `delay` and loses
// `loss` of them (seeded), in both directions.
class LossyRelay {
 public:
  LossyRelay(int serverPort, double delaySeconds, double loss, uint32_t seed);
  ~LossyRelay();
  int port() const { return port_; }

 private:
  struct Impl;
  Impl* impl_;
  int port_ = 0;
};
