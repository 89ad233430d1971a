#pragma once
// The room server of the two-player race: players connect with their game version, are put into
// an open room or a new one in one step, and then share the room's scene, its networked objects,
// remote calls by method name, scores and vehicle states. The server checks every packet against
// what its sender may do (its own room, its own objects, names that can travel, sizes) and drops
// the rest with a log line; nothing a peer sends can stop it.
//
// One ENet host on one thread holds its rooms; every room lives on that thread only. Several
// servers (threads of one process, or processes) share one room directory: a player who asked
// one server for a room that another holds is sent there.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class RoomDirectory;

class RoomServer {
 public:
  struct Settings {
    std::string gameVersion = "1";                 // clients of any other version are refused
    std::function<void(const std::string&)> log;  // diagnostics; stderr when unset
    int maxPeers = 4000;
    // Where the open rooms of every server are; a directory of this server's own when unset.
    std::shared_ptr<RoomDirectory> directory;
    std::string advertiseHost;  // the address players reach this server at (default: the bound one)
    // The remote calls a player may make on another player's objects: a checkpoint on one phone
    // puts the other's fallen vehicle back. Any other call on an object that is not the caller's
    // (nor one of the scene's, which belong to the room) is dropped.
    std::vector<std::string> callsOnOthersObjects = {"Respawn"};
  };
  struct Stats {
    uint64_t peers = 0, rooms = 0;
    uint64_t dropped = 0;         // packets refused for what they were or who sent them
    uint64_t relayedStates = 0, relayedCalls = 0;
    double cpuSeconds = 0;        // processor time of the server's thread so far
  };

  explicit RoomServer(Settings settings);
  ~RoomServer();
  RoomServer(const RoomServer&) = delete;
  RoomServer& operator=(const RoomServer&) = delete;

  // Binds `host`:`port` (0 picks a free port) and serves on a thread of its own; false when the
  // address can't be bound.
  bool Start(const std::string& host = "127.0.0.1", int port = 0);
  void Stop();
  int port() const { return port_; }
  Stats stats() const;

  // Hands a server that was not started what its host would deliver, without a socket: peer
  // number `peer` connects when first seen, then `size` bytes arrive from it on `channel`; null
  // `data` is the peer leaving. Replays of captured traffic and the fuzzing harness use it.
  void Receive(int peer, uint8_t channel, const uint8_t* data, std::size_t size);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::thread thread_;
  std::atomic<bool> running_{false};
  int port_ = 0;
};
