#pragma once
// The publisher's helper on the phone side (com.velmora.nativefunctionalities.MainActivity) as
// the services bridge reaches it: methods called by name with their arguments, answers sent back
// as named calls on the receiver object given to "Initilize".
//
// On the desktop this stand-in plays the helper: toasts go to the game's toast line, yes/no
// dialogs are drawn with the game's own widgets (a NativeAlertDialog object whose buttons, or its
// Answer operation, send "yes" / "no" back), the progress dialog and the exit web page too
// (NativeWebView: the page is fetched from its address and its links become buttons). Links and
// shares open in the desktop's browser when the game runs in a player's window; every one of them is
// logged and kept in the lists below, where tests and the automation driver
// ("get NativeFunctionalities.openedURLs") read it.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/value.h"

// Local notifications ("SetNotification" / "CancelNotification") are kept in
// <data folder>/notifications.json with their due time; when the helper starts ("Initilize"),
// each one that has come due is shown once as a toast and forgotten, as the phone would have
// shown it while the game was closed.
class NativeFunctionalities {
 public:
  // Fire-and-forget call. A method this helper doesn't offer is logged and ignored.
  void Call(const std::string& method, const Value::List& args = {});
  // A call that answers yes or no ("isAppInstalled": whether the package is in `installedApps`;
  // "isWebViewLoaded": whether the preloaded exit page has arrived and can be shown).
  bool CallBool(const std::string& method, const Value::List& args = {});

  // Java system properties as the phone reports them; "os.arch" is the machine's processor
  // ("x86_64", "aarch64", ...).
  static std::string GetSystemProperty(const std::string& name);
  // Tests pose as another device; nullopt asks the machine again.
  static void OverrideSystemProperty(const std::string& name, std::optional<std::string> value);

  // The platform's link opener (store pages, web links): recorded in `openedURLs`, and handed to
  // `browser` when a desktop window set one (headless runs open nothing); a store link goes as
  // the store's web page.
  static void OpenURL(const std::string& url);
  static inline std::function<void(const std::string&)> browser;
  // The phone's installed apps, by package id (none on the desktop unless a test or the driver
  // adds some). Sharing to an app that isn't here answers OnShareAppNotFound.
  static inline std::vector<std::string> installedApps;

  // Delivers an answer as the phone's helper does: operation `method` of the first component of
  // the object named `receiver` that has it, with one string.
  static bool SendToReceiver(const std::string& receiver, const std::string& method, const std::string& message);

  // What the helper has been asked to do in this run.
  static inline std::string receiver;             // from "Initilize"
  static inline std::string webViewPage;          // preloaded exit page
  static inline bool webViewShown = false;
  static inline bool loadingShown = false;
  static inline std::vector<std::string> openedURLs;
  static inline std::vector<std::string> shares;  // "package link" or "chooser link"

  // Forgets the records above, the property overrides and any open dialog (tests).
  static void Reset();
};
