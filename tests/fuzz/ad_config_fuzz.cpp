// The services server's answer to GET /adnetworks/config as the ad service reads it at every ad
// load: the JSON document, then each network's entry for each kind of ad and for the SDK's
// initialization, as they go on to time the answers and the full-screen player.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/sdk/ad_service/ad_service.h"

namespace {
// Seconds the service hands to its clocks and to the overlay's float timers.
bool Usable(double seconds) { return seconds >= 0 && seconds <= 24 * 3600; }

void Check(const Value& config, const std::string& network, const char* kind) {
  AdService::Entry e = AdService::EntryFor(config, network, kind);
  if (!Usable(e.loadDelay) || !Usable(e.duration) || !Usable(e.closableAfter)) {
    std::fprintf(stderr, "%s %s: delay %g, duration %g, closable after %g\n", network.c_str(), kind ? kind : "init",
                 e.loadDelay, e.duration, e.closableAfter);
    std::abort();
  }
  float duration = static_cast<float>(e.duration), closable = static_cast<float>(e.closableAfter);
  (void)duration;
  (void)closable;
  AdService::DisplayName(network);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietLog();
  Value config;
  if (AdService::ReadConfig(std::string(reinterpret_cast<const char*>(data), size), config)) {
    std::vector<std::string> networks = {"admob", "engineads", "vungle", "ironsource", "audiencenetwork", "applovin"};
    if (config.IsRecord())
      for (const auto& entry : config.AsRecord()) networks.push_back(entry.first);
    for (const std::string& network : networks)
      for (const char* kind : {"interstitial", "rewarded", static_cast<const char*>(nullptr)}) Check(config, network, kind);
  }
  fuzz::QuietLog();
  return 0;
}
