// Room packets as the room server gets them from its peers. The input is a conversation: each
// packet is a head byte (bits 0-1 the peer, bit 2 the state channel, bit 7 the peer leaving),
// a little-endian u16 length and the packet's bytes; a cut-off last packet keeps what is there.
#include <algorithm>
#include <string>

#include "fuzz_support.h"
#include "room_server.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RoomServer::Settings settings;
  settings.log = [](const std::string&) {};
  RoomServer server(settings);
  size_t at = 0;
  while (at < size) {
    uint8_t head = data[at++];
    int peer = head & 3;
    if (head & 0x80) {
      server.Receive(peer, 0, nullptr, 0);
      continue;
    }
    if (size - at < 2) break;
    size_t length = data[at] | (size_t(data[at + 1]) << 8);
    at += 2;
    length = std::min(length, size - at);
    server.Receive(peer, (head & 4) ? 1 : 0, data + at, length);
    at += length;
  }
  return 0;
}
