#pragma once
// Whether the device has a network link at all (not whether any server answers): any network
// interface that is up, other than loopback, counts as a local-area link.
#include <optional>

enum class NetworkReachability { NotReachable = 0, ReachableViaCarrierDataNetwork = 1, ReachableViaLocalAreaNetwork = 2 };

class Network {
 public:
  static NetworkReachability Reachability();
  // Tests pin the answer; nullopt goes back to asking the machine.
  static void OverrideReachability(std::optional<NetworkReachability> value);
};
