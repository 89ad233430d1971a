/*
 * Answers from a pinned value if there is one, else scans the machine's network interfaces for a
 * usable link. Such a scan never reports a carrier network; only an override can.
 */
#include "platform/http/network_reachability.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <atomic>

namespace {
// -1 means no override, as the enum starts at 0.
std::atomic<int> overridden{-1};
}  // namespace

NetworkReachability Network::Reachability() {
  if (int o = overridden.load(); o >= 0) return static_cast<NetworkReachability>(o);
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return NetworkReachability::NotReachable;
  bool linked = false;
  for (ifaddrs* a = list; a && !linked; a = a->ifa_next) {
    if (!a->ifa_addr || (a->ifa_flags & IFF_LOOPBACK)) continue;
    if (!(a->ifa_flags & IFF_UP) || !(a->ifa_flags & IFF_RUNNING)) continue;
    // Entries of other families, such as link-layer ones, carry no IP address and do not count.
    int family = a->ifa_addr->sa_family;
    linked = family == AF_INET || family == AF_INET6;
  }
  freeifaddrs(list);
  return linked ? NetworkReachability::ReachableViaLocalAreaNetwork : NetworkReachability::NotReachable;
}

void Network::OverrideReachability(std::optional<NetworkReachability> value) {
  overridden = value ? static_cast<int>(*value) : -1;
}
