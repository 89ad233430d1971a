#pragma once
// The Twitter kit: initialization, login (the session's user name comes back) and log-out. On
// the desktop the login goes to the services server (social_login.h).
#include <functional>
#include <string>

#include "platform/sdk/social_login.h"

class TwitterKit {
 public:
  static void Init() { initialized = true; }
  static void LogIn(std::function<void(bool success, const std::string& userName, const std::string& error)> done);
  static void LogOut() { loggedIn = false; }

  static inline SocialLoginSettings login;
  static inline bool initialized = false;
  static inline bool loggedIn = false;

  static void Reset();
};
