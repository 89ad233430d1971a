#include "platform/native/native_functionalities.h"

#include <sys/utsname.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/native/native_alert_dialog.h"
#include "platform/core/registry.h"
#include "platform/json/json.h"
#include "platform/storage/data_folder.h"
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

// Scheduled notifications as the phone's alarm service would keep them: <data folder>/notifications.json,
// {"<id>": {"due": <unix seconds>, "title": T, "message": M}}.
std::string NotificationsPath() { return DataFolder::Path() + "/notifications.json"; }

Value::Record LoadNotifications() {
  std::ifstream in(NotificationsPath());
  if (!in) return {};
  std::ostringstream text;
  text << in.rdbuf();
  Value doc;
  std::string error;
  if (!Json::Parse(text.str(), doc, error) || !doc.IsRecord()) {
    Log::Warning("Native notifications: " + NotificationsPath() + " unreadable, starting empty");
    return {};
  }
  return doc.AsRecord();
}

void SaveNotifications(const Value::Record& all) {
  std::string part = NotificationsPath() + ".part";
  {
    std::ofstream out(part, std::ios::trunc);
    out << Json::Dump(Value(all), 1);
    if (!out) return;
  }
  std::error_code ec;
  std::filesystem::rename(part, NotificationsPath(), ec);
}

// What the phone would have shown while the game was away: each reminder that is due, once.
void DeliverDueNotifications() {
  Value::Record all = LoadNotifications();
  auto now = static_cast<int64_t>(std::time(nullptr));
  bool changed = false;
  for (auto it = all.begin(); it != all.end();) {
    if ((*it).second["due"].AsInt() <= now) {
      Toast::Show((*it).second["message"].AsString());
      Log::Info("Native notification " + it->first + " shown: " + (*it).second["message"].AsString());
      it = all.erase(it);
      changed = true;
    } else {
      ++it;
    }
  }
  if (changed) SaveNotifications(all);
}

}  // namespace

void NativeFunctionalities::Call(const std::string& method, const Value::List& args) {
  if (method == "Initilize") {
    receiver = Arg(args, 0);
    DeliverDueNotifications();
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
    // SetNotification: id, delay in ms, title, message, large icon, small icon, package, channel.
    if (method == "SetNotification" && !args.empty()) {
      Value::Record all = LoadNotifications();
      int64_t delayMs = args.size() > 1 ? args[1].AsInt() : 0;
      all[Arg(args, 0)] = Value::Record{{"due", static_cast<int64_t>(std::time(nullptr)) + delayMs / 1000},
                                        {"title", Arg(args, 2)},
                                        {"message", Arg(args, 3)}};
      SaveNotifications(all);
    } else if (method == "CancelNotification" && !args.empty()) {
      Value::Record all = LoadNotifications();
      if (all.erase(Arg(args, 0))) SaveNotifications(all);
    }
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
