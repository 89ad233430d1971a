/*
 * Maps a network to the live adapter that serves it, and gives adapters guarded access to the
 * façade. Callers must expect null, since both the network value and the singletons can come up
 * empty.
 */
#include "services/ads/ad_network_adapter.h"

#include "services/ads/admob_handler_velmora.h"
#include "services/ads/app_lovin_ads_handler.h"
#include "services/ads/engine_ads_handler_velmora.h"
#include "services/ads/facebook_ads_handler.h"
#include "services/ads/iron_source_handler.h"
#include "services/ads/vungle_ad_handler_velmora.h"
#include "services/plugin_manager.h"

AdNetworkAdapter* AdNetworkAdapter::For(ADS network) {
  switch (network) {
    case ADS::ENGINEADS: return EngineAdsHandler_Velmora::Instance.get();
    case ADS::ADMOB: return AdmobHandler_Velmora::Instance.get();
    case ADS::VUNGLE: return VungleAdHandler_Velmora::Instance.get();
    case ADS::IRONSOURCE: return IronSourceHandler::Instance.get();
    case ADS::FACEBOOK: return FacebookAdsHandler::Instance.get();
    case ADS::APPLOVIN: return AppLovinAdsHandler::Instance.get();
    default: return nullptr;
  }
}

PluginManager* AdNetworkAdapter::Plugin() { return PluginManager::Instance.get(); }

// Folds two checks into one pointer: a null result means either no façade or no internet, and
// callers treat both alike by returning early.
PluginManager* AdNetworkAdapter::Online() {
  PluginManager* plugin = Plugin();
  return plugin && plugin->isInternetAvailable ? plugin : nullptr;
}
