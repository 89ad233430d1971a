#pragma once
// The Facebook SDK as the services layer uses it: initialization and app activation, app events
// (a name, a value to sum and integer parameters, queued and uploaded under the sink "Facebook";
// until Init has run they are dropped, as the real SDK does), login with read permissions, graph
// requests, the link share dialog and log-out. On the desktop the login goes to the services
// server (social_login.h) and the graph answers come from it too; the share dialog is recorded
// (`sharedLinks`) and answers as `shareAnswer` says ("ok", "cancel" or an error text). All
// answers arrive on the main thread.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/core/value.h"
#include "platform/sdk/social_login.h"

struct FacebookLoginResult {
  bool loggedIn = false;
  bool cancelled = false;
  std::string error;
};

struct FacebookShareResult {
  std::string error;
  bool cancelled = false;
  std::string rawResult;
};

class FacebookSdk {
 public:
  static void Init();
  // With the app's locale; `done` is called on the main thread once the SDK is up.
  static void Init(const std::string& locale, std::function<void()> done);
  static bool IsInitialized();
  static void ActivateApp();
  static void LogAppEvent(const std::string& name, float valueToSum, const std::map<std::string, int64_t>& parameters);

  static bool IsLoggedIn() { return !token_.empty(); }
  static void LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                       std::function<void(const FacebookLoginResult&)> done);
  // "me?fields=name", "/me/picture?..."; the answer's JSON, null on an error.
  static void API(const std::string& query, std::function<void(const Value& result, const std::string& error)> done);
  static void ShareLink(const std::string& link, const std::string& title, const std::string& description,
                        std::function<void(const FacebookShareResult&)> done);
  // The share dialog's web form, used when the Facebook app is missing.
  static inline bool useWebShareDialog = false;
  static void LogOut() { token_.clear(); }

  static inline SocialLoginSettings login;
  static inline std::string shareAnswer = "ok";
  static inline std::vector<std::string> sharedLinks;
  static inline bool activated = false;

  // Back to not initialized and logged out, with the default answers (tests).
  static void Reset();

 private:
  static inline std::string token_;
};
