/*
 * Passes the layer's requests to the native helper as named calls and acts on the answers, which
 * come back as strings. A dialog's answer doesn't say which question it belongs to, so
 * ShowAlertDialog records that in nativeDialogType, which AlertCallback and OnApplicationPause
 * read. The back key goes from LateUpdate to OnBackKey, which shows the exit page requested by
 * LoadWebView or asks a plain question; isWebViewShown tells whether that page is up. Calls on the
 * helper object go through Helper, which creates it on first use.
 */
#include "services/velmora_lib_handler_velmora.h"

#include <algorithm>
#include <cctype>

#include "front_end/language/language_handler.h"
#include "platform/core/engine.h"
#include "platform/core/input.h"
#include "platform/core/scene.h"
#include "platform/core/scene_manager.h"
#include "platform/core/log.h"
#include "platform/native/native_functionalities.h"
#include "platform/core/registry.h"
#include "services/game_constants_velmora.h"
#include "services/game_data_handler.h"
#include "services/plugin_manager.h"
#include "services/server_data_handler.h"

namespace {
const bool registered = [] {
  Registry::Class<VelmoraLibHandler_Velmora>("VelmoraLibHandler_Velmora")
      .Static("Instance", &VelmoraLibHandler_Velmora::Instance)
      .Field("isWebViewShown", &VelmoraLibHandler_Velmora::isWebViewShown)
      .Field("nativeDialogType", &VelmoraLibHandler_Velmora::nativeDialogType)
      .Op("ShowToast", &VelmoraLibHandler_Velmora::ShowToast)
      .Op("GetArchitecture", &VelmoraLibHandler_Velmora::GetArchitecture)
      .Op("AlertCallback", &VelmoraLibHandler_Velmora::AlertCallback)
      .Op("WebViewCallback", &VelmoraLibHandler_Velmora::WebViewCallback)
      .Op("isAppInstalled", &VelmoraLibHandler_Velmora::isAppInstalled)
      .Op("OnBackKey", &VelmoraLibHandler_Velmora::OnBackKey)
      .Op("ShowLoading", &VelmoraLibHandler_Velmora::ShowLoading)
      .Op("DismissLoading", &VelmoraLibHandler_Velmora::DismissLoading)
      .Op("OnShareAppNotFound", &VelmoraLibHandler_Velmora::OnShareAppNotFound);
  return true;
}();
}  // namespace

// The constructor and destructor are defined here because the header only forward-declares
// NativeFunctionalities, and the unique_ptr needs the full type to delete it.
VelmoraLibHandler_Velmora::VelmoraLibHandler_Velmora() = default;
VelmoraLibHandler_Velmora::~VelmoraLibHandler_Velmora() = default;

void VelmoraLibHandler_Velmora::Awake() { Instance = this; }

void VelmoraLibHandler_Velmora::Start() { Helper(); }

NativeFunctionalities& VelmoraLibHandler_Velmora::Helper() {
  // Created once and then reused. Initilize is sent before the reference is handed out, so no call
  // made through Helper can come ahead of it.
  if (!nativeFunctionalities) {
    nativeFunctionalities = std::make_unique<NativeFunctionalities>();
    // Answers come back as named calls on the object of this name.
    nativeFunctionalities->Call("Initilize", {"PluginManager"});
  }
  return *nativeFunctionalities;
}

void VelmoraLibHandler_Velmora::OnApplicationPause(bool paused) {
  // Back from the store page the update dialog sent the player to: go on with this version.
  if (!paused && nativeDialogType == NativeDialogType::UPDATEPOPUP) {
    // Cleared first, so that the next resume doesn't report the cancel a second time.
    nativeDialogType = NativeDialogType::NONE;
    if (PluginManager::Instance) PluginManager::Instance->OnUpdateVersionCancel();
  }
}

void VelmoraLibHandler_Velmora::LateUpdate() {
  // The screens answer the back key first (a page's back button, the run's pause page); a press
  // none of them took is the layer's.
  if (!Input::GetKeyDown("Escape")) return;
  Input::UseKeyDown("Escape");
  OnBackKey();
}

// The tests run in order and the first that fits decides: a screen with its own back handling, no
// connection, the page already up, one of two named scenes, the page not loaded. The page is shown
// only when none fits. While online, a second press therefore hides the page that the first one
// opened.
void VelmoraLibHandler_Velmora::OnBackKey() {
  // A screen that answers the back key itself (its own back button, or quitting) keeps it.
  for (const char* own : {"BackKey", "QuitOnEscapeOrBack"})
    if (Component* c = Registry::LiveInstance(own); c && c->isActiveAndEnabled()) return;
  PluginManager* plugin = PluginManager::Instance.get();
  if (!plugin || !plugin->isInternetAvailable) {
    ShowAlertDialog("Do you want to exit?", "Yes", "No", NativeDialogType::EXITPAGE);
    return;
  }
  if (isWebViewShown) {
    Helper().Call("hideWebView");
    isWebViewShown = false;
    return;
  }
  Scene* active = SceneManager::GetActiveScene();
  // With no active scene the name is empty, which matches neither scene below, so the key goes on
  // to the page.
  const std::string scene = active ? active->name() : "";
  if (scene == "SampleScene" || scene == "BaseScene") return;
  // A page that has not arrived (still loading, or its address failed) is never shown half
  // empty: the player gets the plain question instead.
  if (!Helper().CallBool("isWebViewLoaded")) {
    ShowAlertDialog("Do you want to exit?", "Yes", "No", NativeDialogType::EXITPAGE);
    return;
  }
  Helper().Call("showWebView");
  isWebViewShown = true;
}

void VelmoraLibHandler_Velmora::WebViewCallback(const std::string& message) {
  if (message == "close") {
    if (GameDataHandler::Instance) GameDataHandler::Instance->CheckInItSave();
    Engine::Get().RequestQuit(0);
  } else if (message == "no") {
    Helper().Call("hideWebView");
    isWebViewShown = false;
  } else if (message == "rateit") {
    if (PluginManager::Instance) PluginManager::Instance->RateUS();
    PluginManager::MarkGameRated();
  } else {
    // Any other message is one of the publisher's games, by package id.
    NativeFunctionalities::OpenURL(std::string(GameConstants_Velmora::StoreDetailsLink) + message);
  }
}

bool VelmoraLibHandler_Velmora::isAppInstalled(const std::string& packageName) {
  return Helper().CallBool("isAppInstalled", {packageName});
}

// The message is translated here, so callers pass the untranslated text; the dialog and loading
// texts are handed over as they are.
void VelmoraLibHandler_Velmora::ShowToast(const std::string& message) { Helper().Call("showMessage", {LanguageHandler::Translate(message)}); }

void VelmoraLibHandler_Velmora::CreateNotificationChannel(const std::string& name, const std::string& description,
                                                          const std::string& id) {
  Helper().Call("createNotificationChannel", {name, description, id});
}

void VelmoraLibHandler_Velmora::SetNotification(int id, int64_t delayMs, const std::string& title, const std::string& message,
                                                const std::string& largeIcon, const std::string& smallIcon,
                                                const std::string& packageId, const std::string& channelId) {
  Helper().Call("SetNotification", {id, delayMs, title, message, largeIcon, smallIcon, packageId, channelId});
}

void VelmoraLibHandler_Velmora::CancelNotification(int id) { Helper().Call("CancelNotification", {id}); }

void VelmoraLibHandler_Velmora::ShowLoading() { Helper().Call("showLoading", {"Loading", "Wait"}); }

void VelmoraLibHandler_Velmora::DismissLoading() { Helper().Call("dismissLoading"); }

void VelmoraLibHandler_Velmora::ShowAlertDialog(const std::string& message, const std::string& yes, const std::string& no,
                                                NativeDialogType type) {
  // Stored before the call, so that the answer finds its purpose however soon it comes. There is a
  // single slot: a second dialog opened before the first is answered takes it over.
  nativeDialogType = type;
  Helper().Call("showAlertDialog", {GameConstants_Velmora::ProductName, message, yes, no, false});
}

std::string VelmoraLibHandler_Velmora::GetArchitecture() {
  // Takes three characters, or fewer when the property is shorter: "aarch64" becomes "aar" and
  // then "AAR". An empty property gives an empty result.
  std::string arch = NativeFunctionalities::GetSystemProperty("os.arch").substr(0, 3);
  std::transform(arch.begin(), arch.end(), arch.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return arch;
}

void VelmoraLibHandler_Velmora::LoadWebView() {
  auto* data = ServerDataHandler::Instance.get();
  // Until the configuration has loaded there is no address to request. The call below leaves
  // isWebViewShown alone, as the page counts as shown only once OnBackKey brings it up.
  if (!data || !data->CommonData) return;
  bool portrait = PluginManager::Instance && PluginManager::Instance->isPotraitGame;
  const auto& page = data->CommonData->ExitPage;
  Helper().Call("showWebView", {portrait ? page.Portrait_Link : page.Landscape_Link, "PluginManager"});
}

void VelmoraLibHandler_Velmora::Share(const std::string& packageName, const std::string& link) {
  Helper().Call("nativeShare", {packageName, link});
}

void VelmoraLibHandler_Velmora::IntentShare(const std::string& link) { Helper().Call("nativeIntentShare", {link}); }

// Anything but exactly "yes" counts as a no. The recorded type picks the action, and with NONE the
// answer is dropped.
void VelmoraLibHandler_Velmora::AlertCallback(const std::string& result) {
  bool yes = result == "yes";
  PluginManager* plugin = PluginManager::Instance.get();
  switch (nativeDialogType) {
    case NativeDialogType::EXITPAGE:
      if (yes) Engine::Get().RequestQuit(0);
      break;
    case NativeDialogType::SHAREPOPUP:
      if (yes && plugin) plugin->NativeShare(NativeShare::COMMON);
      break;
    case NativeDialogType::RATEPOPUP:
      if (yes) {
        if (plugin) plugin->RateUS();
        PluginManager::MarkGameRated();
      }
      break;
    case NativeDialogType::UPDATEPOPUP:
      if (yes) {
        // The type stays UPDATEPOPUP here, so that OnApplicationPause can go on with the current
        // version when the player comes back from the store.
        if (plugin) plugin->RateUS();
      } else {
        // Cleared before the cancel is reported, so that a later resume doesn't take this dialog
        // as still pending and cancel again.
        nativeDialogType = NativeDialogType::NONE;
        if (plugin) plugin->OnUpdateVersionCancel();
      }
      break;
    case NativeDialogType::NONE: break;
  }
}

void VelmoraLibHandler_Velmora::OnShareAppNotFound(const std::string& packageName) {
  // Stays empty for a package that is none of the four below, and then no toast appears.
  std::string text;
  if (packageName == GameConstants_Velmora::FacebookPackage) text = "Facebook App Not Installed";
  else if (packageName == GameConstants_Velmora::WhatsAppPackage) text = "WhatsApp  Not Installed";
  else if (packageName == GameConstants_Velmora::TwitterPackage) text = "Twitter App Not Installed";
  else if (packageName == GameConstants_Velmora::InstagramPackage) text = "Instagram App Not Installed";
  if (!text.empty()) ShowToast(text);
}
