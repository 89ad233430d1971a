/*
 * Turns each login button into a Login call with its LoginType; a press does nothing while no
 * LoginHandler is registered.
 */
#include "front_end/login_scene_calls.h"

#include "platform/core/registry.h"
#include "services/social/login_handler.h"

namespace {
// Initialising this constant registers the three operations by name at program start.
const bool registered = [] {
  Registry::Class<LoginSceneCalls>("LoginSceneCalls")
      .Op("Guest", &LoginSceneCalls::Guest)
      .Op("Facebook", &LoginSceneCalls::Facebook)
      .Op("Twitter", &LoginSceneCalls::Twitter);
  return true;
}();

void LoginAs(LoginType type) {
  if (LoginHandler::Instance) LoginHandler::Instance->Login(type);
}
}  // namespace

void LoginSceneCalls::Guest() { LoginAs(LoginType::GUEST); }
void LoginSceneCalls::Facebook() { LoginAs(LoginType::FACEBOOK); }
void LoginSceneCalls::Twitter() { LoginAs(LoginType::TWITTER); }
