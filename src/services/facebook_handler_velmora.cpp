/*
 * Runs Facebook start-up, login and sharing as a chain of callbacks. Login stores its purpose in
 * signIn, and once the player is logged in OnAuthenticated reads it to choose between opening the
 * share dialog and reporting to the login screen. The profile picture is fetched on the side, and
 * neither path waits for it. Callbacks hold a Ref to the component and test it before use, because
 * the component may be gone when an answer arrives.
 */
#include "services/facebook_handler_velmora.h"

#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/http/http_client.h"
#include "platform/sdk/facebook/facebook_sdk.h"
#include "platform/storage/data_folder.h"
#include "services/game_constants_velmora.h"
#include "services/main_thread.h"
#include "services/plugin_manager.h"
#include "services/server_data_handler.h"
#include "services/social/login_handler.h"
#include "services/velmora_lib_handler_velmora.h"

namespace {
// The lambda runs when this constant is initialised, so the class enters the registry without a
// call from elsewhere.
const bool registered = [] {
  Registry::Class<FacebookHandler_Velmora>("FacebookHandler_Velmora")
      .Static("Instance", &FacebookHandler_Velmora::Instance)
      .Field("isInitialized", &FacebookHandler_Velmora::isInitialized)
      .Field("userName", &FacebookHandler_Velmora::userName)
      .Field("signIn", &FacebookHandler_Velmora::signIn)
      .Field("PlayerProfilePic", &FacebookHandler_Velmora::PlayerProfilePic)
      .Op("Initialize", &FacebookHandler_Velmora::Initialize)
      .Op("Login", &FacebookHandler_Velmora::Login)
      .Op("SignOut", &FacebookHandler_Velmora::SignOut);
  return true;
}();

// Both parameters are taken by value so that they live in the coroutine across its waits; a
// reference to the caller's url would dangle after the first one.
Routine DownloadPicture(Ref<FacebookHandler_Velmora> handler, std::string url) {
  std::string path = DataFolder::Path() + "/facebook_profile.png";
  auto request = HttpClient::Download(url, path);
  while (!request->isDone()) co_await WaitForNextFrame();
  if (request->isError()) {
    Log::Warning("Facebook: profile picture not downloaded: " + request->error());
    co_return;
  }
  // The path is published only after a transfer without error; a failed download leaves the
  // earlier value in place.
  if (handler) handler->PlayerProfilePic = path;
}
}  // namespace

void FacebookHandler_Velmora::Awake() { Instance = this; }

void FacebookHandler_Velmora::Initialize() {
  // With the SDK already running, only the activation is repeated and the flag is set at once.
  // Otherwise isInitialized stays false until the SDK calls back.
  if (FacebookSdk::IsInitialized()) {
    FacebookSdk::ActivateApp();
    isInitialized = true;
    return;
  }
  Ref<FacebookHandler_Velmora> self(this);
  FacebookSdk::Init("en_US", [self] {
    FacebookSdk::ActivateApp();
    if (self) self->isInitialized = true;
  });
}

void FacebookHandler_Velmora::LogEvent(const std::string& name, float valueToSum, const std::map<std::string, int64_t>& parameters) {
  FacebookSdk::LogAppEvent(name, valueToSum, parameters);
}

void FacebookHandler_Velmora::Login(FacebookSignIn purpose) {
  auto* lib = VelmoraLibHandler_Velmora::Instance.get();
  // Without the Facebook app on the device, sharing goes through the web dialog. The setting is
  // left alone when the library handler is absent.
  if (lib && !lib->isAppInstalled(GameConstants_Velmora::FacebookPackage)) FacebookSdk::useWebShareDialog = true;
  PluginManager* plugin = PluginManager::Instance.get();
  if (!plugin || !plugin->isInternetAvailable) {
    if (plugin) plugin->ShowToast("Internet Not Available");
    return;
  }
  // Kept in a field because the login answer comes later and its handlers read the purpose from
  // here. It is set after the connection check, so an attempt refused offline leaves the previous
  // purpose unchanged.
  signIn = purpose;
  // A player who is already logged in skips the login dialog and the name request, so userName
  // keeps its present value.
  if (FacebookSdk::IsLoggedIn()) {
    LoadProfilePicture();
    OnAuthenticated();
    return;
  }
  Ref<FacebookHandler_Velmora> self(this);
  FacebookSdk::LogInWithReadPermissions({"public_profile", "email", "user_friends"}, [self](const FacebookLoginResult& r) {
    if (!r.loggedIn && !r.error.empty()) Log::Warning("Facebook login: " + r.error);
    if (self) self->OnLoggedIn(r.loggedIn);
  });
}

// A failed or cancelled login is reported only to the login screen, which waits for an answer; a
// share attempt simply ends.
void FacebookHandler_Velmora::OnLoggedIn(bool loggedIn) {
  if (!loggedIn) {
    if (signIn == FacebookSignIn::Authenticattion && LoginHandler::Instance) LoginHandler::Instance->OnAuthenticationFinished(false);
    return;
  }
  LoadProfilePicture();
  Ref<FacebookHandler_Velmora> self(this);
  // OnAuthenticated is called from inside this answer so that userName is filled in before the
  // login screen hears of success. A failed name request is logged but does not undo the login.
  FacebookSdk::API("me?fields=name", [self](const Value& result, const std::string& error) {
    if (!self) return;
    if (!error.empty()) Log::Warning("Facebook: name request failed: " + error);
    self->userName = result["name"].AsString();
    self->OnAuthenticated();
  });
}

void FacebookHandler_Velmora::OnAuthenticated() {
  if (signIn == FacebookSignIn::SHARE) {
    Ref<FacebookHandler_Velmora> self(this);
    // The share is queued for the main thread, and the component is tested again because it may be
    // destroyed before the call runs.
    MainThread::Call([self] {
      if (self) self->ShareLink();
    });
  } else if (signIn == FacebookSignIn::Authenticattion) {
    if (LoginHandler::Instance) LoginHandler::Instance->OnAuthenticationFinished(true);
  }
}

void FacebookHandler_Velmora::ShareLink() {
  auto* data = ServerDataHandler::Instance.get();
  std::string link = data && data->BaseData ? data->BaseData->Share.FacebookShare : "";
  // Copied now because another Login could change signIn while the share dialog is open, and the
  // result must carry the purpose this share began with.
  FacebookSignIn purpose = signIn;
  FacebookSdk::ShareLink(link, "", "", [purpose](const FacebookShareResult& result) {
    // An error is shown to the player, a completed share is reported with its purpose, and a
    // cancelled one is only logged. The bridge manager is looked up by name, so this code builds
    // and runs without it.
    if (!result.error.empty()) {
      if (PluginManager::Instance) PluginManager::Instance->ShowToast(result.error);
    } else if (!result.cancelled) {
      // The reward for a share is paid by the bridge manager, when the layer has one.
      if (Registry::IsClass("BridgeManager_Velmora"))
        Registry::Call("BridgeManager_Velmora.OnFacebookShare", {Value(static_cast<int64_t>(purpose))});
      Log::Info("Facebook share done");
    } else {
      Log::Info("Facebook share: " + result.rawResult);
    }
  });
}

void FacebookHandler_Velmora::LoadProfilePicture() {
  Ref<FacebookHandler_Velmora> self(this);
  // With redirect=false the service answers with a JSON record holding the picture's address,
  // instead of the image itself.
  FacebookSdk::API("/me/picture?g&width=128&height=128&redirect=false", [self](const Value& result, const std::string& error) {
    std::string url = result["data"]["url"].AsString();
    if (!self || url.empty()) {
      if (!error.empty()) Log::Warning("Facebook: picture request failed: " + error);
      return;
    }
    self->StartCoroutine(DownloadPicture(self, url));
  });
}

void FacebookHandler_Velmora::SignOut() {
  if (FacebookSdk::IsLoggedIn()) FacebookSdk::LogOut();
}
