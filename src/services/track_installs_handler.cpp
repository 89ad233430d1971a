/*
 * Sends the install count request at most until it succeeds once, with a stored preference as the
 * marker. Initialize sets isInitialized at the end of every path, so it means the attempt is over,
 * not that the count went up.
 */
#include "services/track_installs_handler.h"

#include "platform/http/http_client.h"
#include "platform/core/log.h"
#include "platform/storage/prefs.h"
#include "platform/core/registry.h"
#include "services/game_constants_velmora.h"

namespace {
const bool registered = [] {
  Registry::Class<TrackInstallsHandler>("TrackInstallsHandler")
      .Static("Instance", &TrackInstallsHandler::Instance)
      .Field("isInitialized", &TrackInstallsHandler::isInitialized)
      .Field("TrackServer", &TrackInstallsHandler::TrackServer);
  return true;
}();
}  // namespace

void TrackInstallsHandler::Awake() { Instance = this; }

Routine TrackInstallsHandler::Initialize() {
  if (Prefs::HasKey(GameConstants_Velmora::INSTALLCOUNT_INCREASE)) {
    co_await WaitForNextFrame();
    isInitialized = true;
    co_return;
  }
  auto request = HttpClient::Get(TrackServer + "/gdgbk/installcount.php?gamesid=" + GameConstants_Velmora::ApplicationPackageId);
  while (!request->isDone()) co_await WaitForNextFrame();
  if (request->isError()) {
    Log::Error("Download count couldn't be increased");
  } else {
    Log::Info("Download count increased Successfully");
    // Written only on success; after an error the key stays absent and the next Initialize sends
    // the request again. The check above looks for the key, not its value.
    Prefs::SetString(GameConstants_Velmora::INSTALLCOUNT_INCREASE, "Increased");
  }
  isInitialized = true;
}
