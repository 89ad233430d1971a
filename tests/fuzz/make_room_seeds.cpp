// Writes the seed conversations of the room harnesses with the protocol's own encoder:
//   g++ -std=c++20 -I src tests/fuzz/make_room_seeds.cpp src/platform/multiplayer/room_protocol.cpp -o /tmp/seeds
//   /tmp/seeds tests/fuzz/corpus
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/multiplayer/room_protocol.h"

using room::Msg;
using room::Writer;

namespace {
using Bytes = std::vector<uint8_t>;

// Server side: head byte (peer, state channel), u16 length, packet.
void Packet(Bytes& out, int peer, const Writer& w, bool state = false) {
  const Bytes& b = w.bytes();
  // The peer must be 0 to 3, as the value 4 is the state channel's bit: peer 1 on that channel
  // gives 5.
  out.push_back(static_cast<uint8_t>(peer | (state ? 4 : 0)));
  // Low byte first: a packet of 300 bytes is written as 0x2C, 0x01. Two bytes hold at most 65535,
  // so a packet must not be longer.
  out.push_back(b.size() & 0xff);
  out.push_back(b.size() >> 8);
  out.insert(out.end(), b.begin(), b.end());
}
// The high bit marks an entry with neither length nor packet after it; peer 0 gives the single
// byte 0x80.
void Leave(Bytes& out, int peer) { out.push_back(static_cast<uint8_t>(0x80 | peer)); }

// Client side: u16 length, packet.
void Packet(Bytes& out, const Writer& w) {
  // The same length and bytes as above without the head byte, since the client's harness reads
  // nothing but lengths and packets.
  const Bytes& b = w.bytes();
  out.push_back(b.size() & 0xff);
  out.push_back(b.size() >> 8);
  out.insert(out.end(), b.begin(), b.end());
}

void Save(const std::string& path, const Bytes& b) {
  // The stream creates the file but no folders, so room_server and room_client must already exist
  // under the corpus folder. Binary mode keeps the bytes unchanged on every platform.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), b.size());
}

room::Pose APose() {
  room::Pose p;
  p.time = 12.5;
  p.position[0] = 677;
  p.position[1] = 10;
  p.velocity[2] = -20;
  return p;
}
const float kPosition[3] = {677, 10, 0};
const float kRotation[4] = {0, 0, 0, 1};
}  // namespace

int main(int argc, char** argv) {
  // The default is a relative path, so without an argument the program has to run from the root of
  // the source tree.
  std::string dir = argc > 1 ? argv[1] : "tests/fuzz/corpus";

  // Two players race: hello, create-or-join, the scene, their cars, calls, states, scores, leave.
  Bytes race;
  Packet(race, 0, Writer(Msg::Hello).Str("1"));
  Packet(race, 0, Writer(Msg::CreateRoom).U8(2));
  Packet(race, 1, Writer(Msg::Hello).Str("1"));
  Packet(race, 1, Writer(Msg::CreateRoom).U8(2));
  Packet(race, 0, Writer(Msg::LoadScene).U32(1).Str("MultiPlayer"));
  Packet(race, 0, Writer(Msg::SceneReady).U32(1).Str("MultiPlayer"));
  Packet(race, 1, Writer(Msg::SceneReady).U32(1).Str("MultiPlayer"));
  // The ids 1001 and 2001 tell the two cars apart; the call and the state below name 1001 again,
  // so they must come after this packet.
  Packet(race, 0, Writer(Msg::Instantiate).U32(1).U32(1001).Str("C1").Floats(kPosition, 3).Floats(kRotation, 4));
  Packet(race, 1, Writer(Msg::Instantiate).U32(1).U32(2001).Str("C2").Floats(kPosition, 3).Floats(kRotation, 4));
  float args[2] = {1, 2};
  Packet(race, 0, Writer(Msg::Call).U32(1).U32(1001).Str("Finish").U8(2).Floats(args, 2));
  // The last argument sends this on the state channel, which makes its head byte 4 where the other
  // packets of peer 0 have 0.
  Packet(race, 0, Writer(Msg::State).U32(1).U32(1001).PoseOf(APose()), true);
  Packet(race, 1, Writer(Msg::AddScore).U32(1).I32(5));
  Packet(race, 0, Writer(Msg::SetRoomFlags).U32(1).U8(0).U8(0));
  Packet(race, 1, Writer(Msg::LeaveRoom));
  // Peer 1 left with a LeaveRoom packet, while peer 0 goes by the bare leave entry, so the seed
  // holds both ways out.
  Leave(race, 0);
  Save(dir + "/room_server/race", race);

  Bytes refused;
  // Peer 2 gives a version other than the "1" used elsewhere. Peer 3 asks to join before its Hello
  // and again after it, and no CreateRoom comes before these joins.
  Packet(refused, 2, Writer(Msg::Hello).Str("0.9"));
  Packet(refused, 3, Writer(Msg::JoinRandom));
  Packet(refused, 3, Writer(Msg::Hello).Str("1"));
  Packet(refused, 3, Writer(Msg::JoinRandom));
  Packet(refused, 3, Writer(Msg::JoinRoom).U32(7));
  Save(dir + "/room_server/refused_and_joins", refused);

  // What the game hears during the same race.
  Bytes heard;
  Packet(heard, Writer(Msg::Welcome).U32(2));
  Packet(heard, Writer(Msg::JoinFailed).Str("no open room"));
  // The second U8(2) is followed by two pairs of a U32 and an I32, (1, 0) and (2, 0); changing one
  // without the other would shift every field after it.
  Packet(heard, Writer(Msg::Joined).U32(1).U8(2).U32(1).Str("").U8(2).U32(1).I32(0).U32(2).I32(0).U8(1).U8(1));
  Packet(heard, Writer(Msg::PlayerEntered).U32(3));
  Packet(heard, Writer(Msg::RoomFlags).U8(0).U8(0));
  Packet(heard, Writer(Msg::SceneLoad).Str("MultiPlayer"));
  Packet(heard, Writer(Msg::Instantiated).U32(1).U32(1001).Str("C1").Floats(kPosition, 3).Floats(kRotation, 4));
  // The client harness builds a copy only for names of even length: "C1" gets an object, "Car"
  // with its three letters gets none, so both outcomes are covered.
  Packet(heard, Writer(Msg::Instantiated).U32(3).U32(3001).Str("Car").Floats(kPosition, 3).Floats(kRotation, 4));
  // It names the copy built as 1001 and "Finish", the one call the harness registers on it.
  Packet(heard, Writer(Msg::Called).U32(1).U32(1001).Str("Finish").U8(2).Floats(args, 2));
  Packet(heard, Writer(Msg::StateOf).U32(1001).PoseOf(APose()));
  Packet(heard, Writer(Msg::Score).U32(1).I32(5));
  Packet(heard, Writer(Msg::PlayerLeft).U32(1).U32(2));
  Save(dir + "/room_client/race", heard);

  Bytes redirect;
  Packet(redirect, Writer(Msg::Welcome).U32(1));
  Packet(redirect, Writer(Msg::Redirect).Str("127.0.0.1").U32(5056).U32(4));
  Packet(redirect, Writer(Msg::Refused).Str("game version 2 does not match the server's 1"));
  Save(dir + "/room_client/redirect_and_refusal", redirect);
  std::printf("seeds written under %s\n", dir.c_str());
  return 0;
}
