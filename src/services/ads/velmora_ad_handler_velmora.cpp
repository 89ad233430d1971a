/*
 * Keeps the house-ad picture on disk current and reports to PluginManager when that is settled.
 * Initialize compares the stored package and date with the present ones and either keeps the file
 * or starts DownLoadAd, whose request is polled by WaitForDownload and finished in
 * OnAdDownLoadCompleted. The paths meet in Loaded, which is reached after a failure too, so the
 * report goes out with or without a new picture.
 */
#include "services/ads/velmora_ad_handler_velmora.h"

#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/http/http_client.h"
#include "platform/http/network_reachability.h"
#include "platform/storage/data_folder.h"
#include "platform/storage/prefs.h"
#include "services/date_time.h"
#include "services/game_constants_velmora.h"
#include "services/main_thread.h"
#include "services/plugin_manager.h"
#include "services/server_data_handler.h"

namespace {

const bool registered = [] {
  Registry::Class<VelmoraAdHandler_Velmora>("VelmoraAdHandler_Velmora")
      .Static("Instance", &VelmoraAdHandler_Velmora::Instance)
      .Field("isIntialized", &VelmoraAdHandler_Velmora::isIntialized)
      .StaticOp("PicturePath", &VelmoraAdHandler_Velmora::PicturePath);
  return true;
}();

// Today at midnight: downloads are counted in whole calendar days.
DateTime Today() {
  DateTime now = DateTime::Now();
  return DateTime::FromFields(now.Year(), now.Month(), now.Day(), 0, 0, 0).value_or(now);
}

DateTime DateOf(const DateTime& t) { return DateTime::FromFields(t.Year(), t.Month(), t.Day(), 0, 0, 0).value_or(t); }

const VelmoraAd* Advertised() {
  auto* data = ServerDataHandler::Instance.get();
  return data && data->CommonData ? &data->CommonData->MenuAd.VelmoraAd : nullptr;
}

}  // namespace

void VelmoraAdHandler_Velmora::Awake() { Instance = this; }

std::string VelmoraAdHandler_Velmora::PicturePath() {
  return DataFolder::Path() + "/" + GameConstants_Velmora::VelmoraAd + ".jpg";
}

Routine VelmoraAdHandler_Velmora::Initialize() {
  const VelmoraAd* ad = Advertised();
  std::string package = ad ? ad->PackageName : "";
  if (Prefs::HasKey(GameConstants_Velmora::PreviousAdPkg) && Prefs::GetString(GameConstants_Velmora::PreviousAdPkg) == package &&
      Prefs::HasKey(GameConstants_Velmora::MENUAD_DOWNLOADED)) {
    auto stored = DateTime::Parse(Prefs::GetString(GameConstants_Velmora::MENUAD_DOWNLOADED));
    // A stored date that does not parse counts as today, which gives a difference of 0 and keeps
    // the present file.
    DateTime day = stored ? DateOf(*stored) : Today();
    if (Today().SecondsSince(day) >= 86400) DownLoadAd();
    else Loaded();
  } else {
    DownLoadAd();
  }
  co_return;
}

void VelmoraAdHandler_Velmora::DownLoadAd() {
  const VelmoraAd* ad = Advertised();
  // Offline or without server data there is nothing to fetch, but the report must still go out.
  if (Network::Reachability() == NetworkReachability::NotReachable || !ad) {
    Loaded();
    return;
  }
  bool portrait = PluginManager::Instance && PluginManager::Instance->isPotraitGame;
  // The address is fetched as given: an https picture stays on https.
  std::string link = portrait ? ad->Portrait_Link : ad->Landscape_Link;
  HttpOptions options;
  options.timeoutSeconds = 10;
  options.connectTimeoutSeconds = 5;
  StartCoroutine(WaitForDownload(HttpClient::Download(link, PicturePath(), options)));
}

Routine VelmoraAdHandler_Velmora::WaitForDownload(std::shared_ptr<HttpRequest> request) {
  while (!request->isDone()) co_await WaitForNextFrame();
  bool ok = !request->isError();
  if (!ok) Log::Warning("House ad: the picture " + request->url() + " did not download: " + request->error());
  // Completion runs on the main thread, where the reference is tested again in case the component
  // was destroyed in the meantime.
  Ref<VelmoraAdHandler_Velmora> self(this);
  MainThread::Call([self, ok] {
    if (self) self->OnAdDownLoadCompleted(ok);
  });
}

void VelmoraAdHandler_Velmora::OnAdDownLoadCompleted(bool succeeded) {
  if (!succeeded) {
    Loaded();
    return;
  }
  const VelmoraAd* ad = Advertised();
  // Date and package are written only after a successful download, so a failed one leaves the old
  // entries and is tried again at the next Initialize.
  Prefs::SetString(GameConstants_Velmora::MENUAD_DOWNLOADED, Today().ToString());
  Prefs::SetString(GameConstants_Velmora::PreviousAdPkg, ad ? ad->PackageName : "");
  Loaded();
  if (PluginManager::Instance) PluginManager::Instance->ShowToast("MenuAd Download Completed");
}

void VelmoraAdHandler_Velmora::Loaded() {
  // Set for a failed or skipped download as well, so it means the step is over and not that a
  // picture exists.
  isIntialized = true;
  if (PluginManager::Instance) PluginManager::Instance->OnVelmoraAdLoaded();
}
