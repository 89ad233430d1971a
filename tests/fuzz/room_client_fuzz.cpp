// Room packets as the game gets them from the room server, in order: each is a little-endian
// u16 length and the packet's bytes. The networked copies it builds are plain objects with a
// view and a remote call, as the race's cars are.
//
// The harness stands in for the network: a redirect to another server gets no address and no
// socket, so whatever host a packet names, nothing leaves this machine.
#include <enet/enet.h>

#include <algorithm>
#include <string>

#include "fuzz_support.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/multiplayer/multiplayer_service.h"
#include "platform/multiplayer/network_view.h"

extern "C" {
int enet_address_set_host_ip(ENetAddress*, const char*) { return -1; }
int enet_address_set_host(ENetAddress*, const char*) { return -1; }
ENetHost* enet_host_create(const ENetAddress*, size_t, size_t, enet_uint32, enet_uint32) { return nullptr; }
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietLog();
  MultiplayerService::SetTemplateFactory([](const std::string& name, const Vector3& p, const Quaternion& r, bool) {
    if (name.size() % 2) return static_cast<GameObject*>(nullptr);  // a template this game lacks
    GameObject* g = GameObject::Create(name);
    g->transform.SetPosition(p);
    g->transform.SetRotation(r);
    auto* view = g->AddComponent<NetworkView>();
    view->RegisterRpc("Finish", [](const std::vector<float>&, int) {});
    return g;
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  size_t at = 0;
  while (at + 2 <= size) {
    size_t length = data[at] | (size_t(data[at + 1]) << 8);
    at += 2;
    length = std::min(length, size - at);
    MultiplayerService::Receive(data + at, length);
    at += length;
  }
  MultiplayerService::Disconnect();
  Engine::Get().Reset();  // the objects of the room go with it
  fuzz::QuietLog();
  return 0;
}
