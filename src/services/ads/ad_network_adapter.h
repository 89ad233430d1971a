#pragma once
// What the mediation asks of each ad network's adapter. Adapters report back only by writing
// the façade's slots, by advancing its lists, or by the two reward outcomes.
#include "platform/core/component.h"
#include "services/services_types.h"

class PluginManager;

class AdNetworkAdapter : public Component {
 public:
  virtual void RequestInterstitial() = 0;
  // Shows the interstitial if this network has one ready.
  virtual void ShowInterstitial() = 0;
  virtual void RequestRewardedVideo() = 0;
  virtual void ShowRewardedVideo() = 0;

  // The live adapter of a network; nothing for VELMORA, the slot states and an adapter that is
  // not in the layer.
  static AdNetworkAdapter* For(ADS network);

 protected:
  // The façade, when it is there and the device was online at start.
  static PluginManager* Online();
  static PluginManager* Plugin();
};
