#include "platform/native/native_functionalities.h"

#include <sys/utsname.h>

#include <map>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/native/native_alert_dialog.h"
#include "platform/core/registry.h"
#include "platform/ui/toast.h"

namespace {

std::map<std::string, std::string>& Overrides() {
  static std::map<std::string, std::string> overrides;
  return overrides;
}

const bool registered = [] {
  Registry::Class<NativeFunctionalities>("NativeFunctionalities")
      .Static("receiver", &NativeFunctionalities::receiver)
      .Static("webViewPage", &NativeFunctionalities::webViewPage)
      .Static("webViewShown", &NativeFunctionalities::webViewShown)
      .Static("loadingShown", &NativeFunctionalities::loadingShown)
      .Static("openedURLs", &NativeFunctionalities::openedURLs)
      .Static("shares", &NativeFunctionalities::shares)
      .StaticOp("GetSystemProperty", &NativeFunctionalities::GetSystemProperty);
  return true;
}();

std::string Arg(const Value::List& args, std::size_t i) {
  if (i >= args.size()) return "";
  const Value& v = args[i];
  if (v.IsString()) return v.AsString();
  if (v.IsInt()) return std::to_string(v.AsInt());
  if (v.IsBool()) return v.AsBool() ? "true" : "false";
  if (v.IsDouble()) return std::to_string(v.AsDouble());
  return "";
}

}  // namespace

void NativeFunctionalities::Call(const std::string& method, const Value::List& args) {
  if (method == "Initilize") {
    receiver = Arg(args, 0);
  } else if (method == "showMessage") {
    Toast::Show(Arg(args, 0));
  } else if (method == "showLoading") {
    loadingShown = true;
    Log::Info("Native progress dialog: " + Arg(args, 0) + " - " + Arg(args, 1));
  } else if (method == "dismissLoading") {
    loadingShown = false;
  } else if (method == "showAlertDialog") {
    // title, message, yes label, no label, cancelable (the dialog is never cancelable here)
    NativeAlertDialog::Show(Arg(args, 0), Arg(args, 1), Arg(args, 2), Arg(args, 3), receiver);
  } else if (method == "showWebView") {
    if (args.empty()) {
      webViewShown = true;
      Log::Info("Native web view shown: " + webViewPage);
    } else {
      webViewPage = Arg(args, 0);
      Log::Info("Native web view preloaded: " + webViewPage);
    }
  } else if (method == "hideWebView") {
    webViewShown = false;
  } else if (method == "nativeShare") {
    shares.push_back(Arg(args, 0) + " " + Arg(args, 1));
    Log::Info("Native share to " + Arg(args, 0) + ": " + Arg(args, 1));
  } else if (method == "nativeIntentShare") {
    shares.push_back("chooser " + Arg(args, 0));
    Log::Info("Native share through the chooser: " + Arg(args, 0));
  } else if (method == "createNotificationChannel" || method == "SetNotification" || method == "CancelNotification") {
    std::string line = "Native " + method + ":";
    for (std::size_t i = 0; i < args.size(); ++i) line += " " + Arg(args, i);
    Log::Info(line);
  } else {
    Log::Warning("Native helper has no method " + method);
  }
}

bool NativeFunctionalities::CallBool(const std::string& method, const Value::List& args) {
  if (method == "isAppInstalled") return false;
  Log::Warning("Native helper has no method " + method + " answering yes or no");
  (void)args;
  return false;
}

std::string NativeFunctionalities::GetSystemProperty(const std::string& name) {
  if (auto it = Overrides().find(name); it != Overrides().end()) return it->second;
  if (name == "os.arch") {
    utsname u{};
    if (uname(&u) == 0) return u.machine;
  }
  return "";
}

void NativeFunctionalities::OverrideSystemProperty(const std::string& name, std::optional<std::string> value) {
  if (value) Overrides()[name] = *value;
  else Overrides().erase(name);
}

void NativeFunctionalities::OpenURL(const std::string& url) {
  openedURLs.push_back(url);
  Log::Info("Open URL: " + url);
  if (browser) browser(url);
}

bool NativeFunctionalities::SendToReceiver(const std::string& receiverName, const std::string& method,
                                           const std::string& message) {
  if (GameObject* target = GameObject::Find(receiverName))
    for (auto& c : target->components())
      if (Registry::HasOp(*c, method)) return Registry::CallByName(*c, method, {Value(message)});
  Log::Error("Native helper: no " + method + " on an object named '" + receiverName + "'");
  return false;
}

void NativeFunctionalities::Reset() {
  receiver.clear();
  webViewPage.clear();
  webViewShown = loadingShown = false;
  openedURLs.clear();
  shares.clear();
  Overrides().clear();
  for (GameObject* dialog : GameObject::FindAllByName("NativeAlertDialog")) GameObject::Destroy(dialog);
}
