/*
 * Passes the Twitter login to SocialLogin and records the outcome in loggedIn, which the registry
 * also exposes with the login settings.
 */
#include "platform/sdk/twitter/twitter_kit.h"

#include "platform/core/registry.h"

namespace {
struct TwitterKitSettings {};
const bool registered = [] {
  Registry::Class<TwitterKitSettings>("TwitterKit")
      .Static("account", &TwitterKit::login.account)
      .Static("answer", &TwitterKit::login.answer)
      .Static("timeoutSeconds", &TwitterKit::login.timeoutSeconds)
      .Static("loggedIn", &TwitterKit::loggedIn);
  return true;
}();
}  // namespace

void TwitterKit::LogIn(std::function<void(bool, const std::string&, const std::string&)> done) {
  SocialLogin("twitter", login, [done](const SocialLoginResult& r) {
    // Set before done runs, so the callback sees the new state. A failed login also ends an
    // earlier session.
    loggedIn = r.success;
    done(r.success, r.name, r.error);
  });
}

void TwitterKit::Reset() {
  login = {};
  initialized = loggedIn = false;
}
