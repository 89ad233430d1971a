/*
 * Carries out on the desktop what the game asks of a phone helper: the method name picks a branch
 * that shows a toast, dialog or web page, edits the stored notifications or records a share.
 * Arguments are mostly read as text through Arg. Initilize has to come before calls that report
 * back, since it stores the receiver name that dialogs and failed shares use. That state is static
 * and lasts until Reset, while notifications live in a file that is read and rewritten whole for a
 * change, so they outlive the run.
 */
#include "platform/native/native_functionalities.h"

#include <sys/utsname.h>

#include <ctime>
#include <filesystem>
#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/native/native_alert_dialog.h"
#include "platform/native/native_web_view.h"
#include "platform/ui/graphic.h"
#include "platform/ui/ui_factory.h"
#include "platform/core/registry.h"
#include "platform/json/json.h"
#include "platform/storage/data_folder.h"
#include "platform/ui/toast.h"

namespace {

// Kept in a function so that the map exists by the first use, even one made during static
// initialization.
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
      .Static("installedApps", &NativeFunctionalities::installedApps)
      .StaticOp("GetSystemProperty", &NativeFunctionalities::GetSystemProperty);
  return true;
}();

// Reads an argument as text whatever its simple type: 5 gives "5", true gives "true" and 1.5 gives
// "1.500000". A missing argument or another type gives an empty string, so callers need not check
// the count first.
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

// A file that can't be opened counts as no notifications and is not logged, as on a first run. One
// that doesn't parse, or whose top level is not a record, is logged and also gives an empty
// record; the next save then replaces it.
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
  // The text goes to a side file that is then renamed over the real one, so a write that stops
  // halfway leaves the previous notifications whole.
  std::string part = NotificationsPath() + ".part";
  {
    // The inner block closes the stream, and so flushes it, before the rename.
    std::ofstream out(part, std::ios::trunc);
    out << Json::Dump(Value(all), 1);
    // On a failed write the rename is skipped and the old file stays in place.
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
      // erase returns the following entry, so the loop steps forward by itself only when nothing
      // was removed.
      it = all.erase(it);
      changed = true;
    } else {
      ++it;
    }
  }
  // Saving without the shown entries is what keeps them from appearing again at the next
  // Initilize. When none was due, the file is not touched.
  if (changed) SaveNotifications(all);
}

bool Installed(const std::string& package) {
  const auto& apps = NativeFunctionalities::installedApps;
  return std::find(apps.begin(), apps.end(), package) != apps.end();
}

// The progress dialog: a small box over every screen until dismissed.
void ShowProgressDialog(const std::string& title, const std::string& message) {
  // The box is found by its object name, so a second showLoading before the dismissal keeps the
  // first title and message.
  if (GameObject::Find("NativeProgressDialog")) return;
  // Order 990 puts it below the alert dialog's 1000, so a question asked during loading stays on
  // top.
  GameObject* root = UiFactory::CreateCanvas("NativeProgressDialog", 990);
  GameObject::DontDestroyOnLoad(root);
  GameObject* box = UiFactory::CreateImage(root, "Box", {0.5f, 0.5f}, {0, 0}, {420, 150}, {0.13f, 0.14f, 0.18f, 0.95f})->gameObject;
  UiFactory::CreateText(box, "Title", title, {0.5f, 0.5f}, {0, 28}, {380, 50}, 32);
  UiFactory::CreateText(box, "Message", message, {0.5f, 0.5f}, {0, -30}, {380, 44}, 26);
}

// The store's links as the store's web pages, which a desktop browser can open.
std::string BrowserAddress(const std::string& url) {
  const std::string details = "market://details?id=", search = "market://search?q=";
  // rfind with position 0 tests only the start of the string. What follows the prefix is carried
  // over unchanged, and an address with neither prefix is returned as it came.
  if (url.rfind(details, 0) == 0) return "https://play.google.com/store/apps/details?id=" + url.substr(details.size());
  if (url.rfind(search, 0) == 0) return "https://play.google.com/store/search?c=apps&q=" + url.substr(search.size());
  return url;
}

}  // namespace

// Runs a helper method that has no result. Names are compared exactly, including the spelling
// "Initilize"; an unknown one is logged and has no other effect.
void NativeFunctionalities::Call(const std::string& method, const Value::List& args) {
  if (method == "Initilize") {
    receiver = Arg(args, 0);
    DeliverDueNotifications();
  } else if (method == "showMessage") {
    Toast::Show(Arg(args, 0));
  } else if (method == "showLoading") {
    loadingShown = true;
    ShowProgressDialog(Arg(args, 0), Arg(args, 1));
    Log::Info("Native progress dialog: " + Arg(args, 0) + " - " + Arg(args, 1));
  } else if (method == "dismissLoading") {
    loadingShown = false;
    if (GameObject* dialog = GameObject::Find("NativeProgressDialog")) GameObject::Destroy(dialog);
  } else if (method == "showAlertDialog") {
    // title, message, yes label, no label, cancelable (the dialog is never cancelable here)
    NativeAlertDialog::Show(Arg(args, 0), Arg(args, 1), Arg(args, 2), Arg(args, 3), receiver);
  } else if (method == "showWebView") {
    // The number of arguments chooses between two steps: with arguments the page is only
    // preloaded, and a later call without them shows it.
    if (args.empty()) {
      webViewShown = true;
      NativeWebView::Show();
      Log::Info("Native web view shown: " + webViewPage);
    } else {
      webViewPage = Arg(args, 0);
      NativeWebView::Preload(webViewPage, Arg(args, 1));
      Log::Info("Native web view preloaded: " + webViewPage);
    }
  } else if (method == "hideWebView") {
    webViewShown = false;
    NativeWebView::Hide();
  } else if (method == "nativeShare") {
    std::string package = Arg(args, 0), link = Arg(args, 1);
    // A package that is not installed is reported to the receiver, and the return keeps it out of
    // shares.
    if (!Installed(package)) {
      Log::Info("Native share: " + package + " is not installed");
      SendToReceiver(receiver, "OnShareAppNotFound", package);
      return;
    }
    shares.push_back(package + " " + link);
    Log::Info("Native share to " + package + ": " + link);
    // browser may be unset; the share is then still recorded and logged, but nothing opens.
    if (browser) browser(link);
  } else if (method == "nativeIntentShare") {
    shares.push_back("chooser " + Arg(args, 0));
    Log::Info("Native share through the chooser: " + Arg(args, 0));
    if (browser) browser(Arg(args, 0));
  } else if (method == "createNotificationChannel" || method == "SetNotification" || method == "CancelNotification") {
    std::string line = "Native " + method + ":";
    for (std::size_t i = 0; i < args.size(); ++i) line += " " + Arg(args, i);
    Log::Info(line);
    // SetNotification: id, delay in ms, title, message, large icon, small icon, package, channel.
    if (method == "SetNotification" && !args.empty()) {
      // The whole file is read, one entry changed and the file written back. Using an id again
      // replaces its earlier notification.
      Value::Record all = LoadNotifications();
      // A missing delay counts as 0, which makes the notification due at once; it is shown at the
      // next Initilize, since no timer runs here. The division drops part seconds: 90500 ms
      // becomes 90 s.
      int64_t delayMs = args.size() > 1 ? args[1].AsInt() : 0;
      all[Arg(args, 0)] = Value::Record{{"due", static_cast<int64_t>(std::time(nullptr)) + delayMs / 1000},
                                        {"title", Arg(args, 2)},
                                        {"message", Arg(args, 3)}};
      SaveNotifications(all);
    } else if (method == "CancelNotification" && !args.empty()) {
      Value::Record all = LoadNotifications();
      // erase returns how many entries it removed, so an unknown id causes no write.
      if (all.erase(Arg(args, 0))) SaveNotifications(all);
    }
  } else {
    Log::Warning("Native helper has no method " + method);
  }
}

bool NativeFunctionalities::CallBool(const std::string& method, const Value::List& args) {
  if (method == "isAppInstalled") return Installed(Arg(args, 0));
  // The preloaded exit page has arrived and can be shown.
  if (method == "isWebViewLoaded") return NativeWebView::IsReady();
  Log::Warning("Native helper has no method " + method + " answering yes or no");
  return false;
}

std::string NativeFunctionalities::GetSystemProperty(const std::string& name) {
  // An override wins over the real value, even when it is an empty string.
  if (auto it = Overrides().find(name); it != Overrides().end()) return it->second;
  if (name == "os.arch") {
    // os.arch is the machine name the kernel reports, such as x86_64. If uname fails, or for
    // another name without an override, the answer is an empty string.
    utsname u{};
    if (uname(&u) == 0) return u.machine;
  }
  return "";
}

void NativeFunctionalities::OverrideSystemProperty(const std::string& name, std::optional<std::string> value) {
  // No value removes the override and brings the real answer back, which is different from
  // overriding with an empty string.
  if (value) Overrides()[name] = *value;
  else Overrides().erase(name);
}

void NativeFunctionalities::OpenURL(const std::string& url) {
  // The address is recorded and logged as the game gave it; only the browser gets the converted
  // store link.
  openedURLs.push_back(url);
  Log::Info("Open URL: " + url);
  if (browser) browser(BrowserAddress(url));
}

bool NativeFunctionalities::SendToReceiver(const std::string& receiverName, const std::string& method,
                                           const std::string& message) {
  // The first component that has the method gets the message as its one argument, and the search
  // ends there with that call's result. A missing object and an object without the method end in
  // the same logged error.
  if (GameObject* target = GameObject::Find(receiverName))
    for (auto& c : target->components())
      if (Registry::HasOp(*c, method)) return Registry::CallByName(*c, method, {Value(message)});
  Log::Error("Native helper: no " + method + " on an object named '" + receiverName + "'");
  return false;
}

// Puts the shared state back to its starting values and takes down open windows. The browser hook
// and the saved notifications are not cleared in this body.
void NativeFunctionalities::Reset() {
  receiver.clear();
  webViewPage.clear();
  webViewShown = loadingShown = false;
  openedURLs.clear();
  shares.clear();
  installedApps.clear();
  Overrides().clear();
  NativeWebView::Reset();
  if (GameObject* progress = GameObject::Find("NativeProgressDialog")) GameObject::Destroy(progress);
  // The dialogs are destroyed without going through Answer, so no AlertCallback is sent for them.
  for (GameObject* dialog : GameObject::FindAllByName("NativeAlertDialog")) GameObject::Destroy(dialog);
}
