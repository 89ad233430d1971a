#pragma once
// The wire format between the game and the room server: one message per ENet packet, a type
// byte then fixed-order fields, little-endian. Strings carry a length byte, so no field can run
// past its packet; a reader that runs out of bytes fails instead of reading on.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace room {

// Room events, remote calls and instantiations travel reliably and in order; vehicle state goes
// on its own unreliable-sequenced channel, where a late state is dropped rather than waited for.
constexpr uint8_t kReliableChannel = 0;
constexpr uint8_t kStateChannel = 1;
constexpr uint8_t kChannels = 2;
constexpr std::size_t kMaxPacket = 1024;
constexpr std::size_t kMaxName = 64;    // scene, template and method names
constexpr uint8_t kMaxArgs = 16;        // floats of one remote call
constexpr uint8_t kMaxRoomPlayers = 16;
// Each player numbers its own networked objects inside a block of ids of its own.
constexpr uint32_t kViewsPerPlayer = 1000;

enum class Msg : uint8_t {
  // game -> server
  Hello = 1,         // version
  JoinRandom,        //
  CreateRoom,        // maxPlayers
  LeaveRoom,         //
  SetRoomFlags,      // room, open, visible
  LoadScene,         // room, scene
  SceneReady,        // room, scene
  Instantiate,       // room, view, template, position, rotation
  Call,              // room, view, method, args
  AddScore,          // room, delta
  State,             // room, view, pose
  JoinRoom,          // room (on the server a redirect named)
  // server -> game
  Welcome = 64,      // actor
  Refused,           // reason
  JoinFailed,        // reason
  Joined,            // room, maxPlayers, master, scene, players (actor, score)
  PlayerEntered,     // actor
  PlayerLeft,        // actor, master
  RoomFlags,         // open, visible
  SceneLoad,         // scene
  Instantiated,      // owner, view, template, position, rotation
  Called,            // sender, view, method, args
  Score,             // actor, score
  StateOf,           // view, pose
  Redirect,          // host, port, room: the open room is on that server
};

// A vehicle's state as its owner sends it 20 times a second.
struct Pose {
  double time = 0;  // the sender's clock, seconds
  float position[3] = {0, 0, 0};
  float rotation[4] = {0, 0, 0, 1};
  float velocity[3] = {0, 0, 0};
};

class Writer {
 public:
  explicit Writer(Msg type) { bytes_.push_back(static_cast<uint8_t>(type)); }
  Writer& U8(uint8_t v);
  Writer& U32(uint32_t v);
  Writer& I32(int32_t v) { return U32(static_cast<uint32_t>(v)); }
  Writer& F32(float v);
  Writer& F64(double v);
  Writer& Str(const std::string& s);  // cut to kMaxName
  Writer& Floats(const float* v, int n);
  Writer& PoseOf(const Pose& p);
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

class Reader {
 public:
  Reader(const uint8_t* data, std::size_t size) : p_(data), end_(data + size) {}
  uint8_t U8();
  uint32_t U32();
  int32_t I32() { return static_cast<int32_t>(U32()); }
  float F32();
  double F64();
  std::string Str();
  void Floats(float* v, int n);
  Pose PoseOf();
  // False once a read ran out of bytes or met a bad value; every later read answers zero.
  bool ok() const { return ok_; }
  bool AtEnd() const { return p_ == end_; }
  void Fail() { ok_ = false; }

 private:
  bool Take(void* out, std::size_t n);
  const uint8_t* p_;
  const uint8_t* end_;
  bool ok_ = true;
};

// Names that may travel: printable ASCII, 1 to kMaxName characters.
bool IsGoodName(const std::string& s);

}  // namespace room
