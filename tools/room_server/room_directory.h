#pragma once
// Where the open rooms are, shared by every room server that asks it. A player asking any server
// for a room takes a free place in an open room wherever it is, or opens one on the server it
// asked; taking and opening are one step, so two players asking at once never end up alone in
// two rooms. Places are tokens: a room of N players puts N - 1 of them up when it opens.
//
// In memory for the servers of one process (the default); in Redis for servers on many
// processes or machines. There every room's entry lives only as long as its server keeps
// refreshing it, so the rooms of a server that died drop out on their own.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

struct RoomAddress {
  std::string host;
  int port = 0;
  uint32_t room = 0;
  std::string Token() const { return host + ":" + std::to_string(port) + "/" + std::to_string(room); }
  static std::optional<RoomAddress> FromToken(const std::string& token);
  bool operator==(const RoomAddress&) const = default;
};

class RoomDirectory {
 public:
  virtual ~RoomDirectory() = default;
  // Takes a free place in an open room for `maxPlayers` players (0: any size); when there is
  // none and `open` is set, opens `*open` with maxPlayers - 1 free places and answers it.
  virtual std::optional<RoomAddress> Take(int maxPlayers, const RoomAddress* open) = 0;
  // A place of an open room came free again.
  virtual void Release(const RoomAddress& room, int maxPlayers) = 0;
  // The room is closed or gone: its places are no longer offered.
  virtual void Close(const RoomAddress& room) = 0;
  // The server still holds these open rooms (called about once a second).
  virtual void KeepAlive(const std::vector<RoomAddress>& rooms) { (void)rooms; }
};

class MemoryRoomDirectory : public RoomDirectory {
 public:
  std::optional<RoomAddress> Take(int maxPlayers, const RoomAddress* open) override;
  void Release(const RoomAddress& room, int maxPlayers) override;
  void Close(const RoomAddress& room) override;

 private:
  std::mutex mu_;
  std::vector<std::pair<int, std::string>> places_;  // (room size, token), oldest first
  std::set<std::string> live_;
};

// Redis at host:port. A failed connection or command is logged and answers as an empty
// directory, so the server carries on with its own rooms.
class RedisRoomDirectory : public RoomDirectory {
 public:
  RedisRoomDirectory(const std::string& host, int port, int entryLifeMs = 3000);
  ~RedisRoomDirectory() override;
  bool connected() const;
  std::optional<RoomAddress> Take(int maxPlayers, const RoomAddress* open) override;
  void Release(const RoomAddress& room, int maxPlayers) override;
  void Close(const RoomAddress& room) override;
  void KeepAlive(const std::vector<RoomAddress>& rooms) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
