/*
 * Passes logins and logouts to TwitterKit and reports each login's result to LoginHandler. Start
 * has to initialise the kit before Login is used.
 */
#include "services/social/twitter_handler.h"

#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/sdk/twitter/twitter_kit.h"
#include "services/social/login_handler.h"

namespace {
const bool registered = [] {
  Registry::Class<TwitterHandler>("TwitterHandler")
      .Static("Instance", &TwitterHandler::Instance)
      .Field("Name", &TwitterHandler::Name)
      .Op("Login", &TwitterHandler::Login)
      .Op("GetName", &TwitterHandler::GetName)
      .Op("SignOut", &TwitterHandler::SignOut);
  return true;
}();
}  // namespace

void TwitterHandler::Awake() { Instance = this; }

void TwitterHandler::Start() { TwitterKit::Init(); }

void TwitterHandler::Login() {
  Ref<TwitterHandler> self(this);
  TwitterKit::LogIn([self](bool success, const std::string& userName, const std::string& error) {
    if (!self) return;
    if (success) {
      // Set before LoginHandler is told, because OnAuthenticationFinished reads it through GetName
      // to store the player's name.
      self->Name = userName;
    } else {
      Log::Error("Twitter login failed: " + error);
    }
    // Failures are reported as well, so LoginHandler can log them and stay on its scene.
    if (LoginHandler::Instance) LoginHandler::Instance->OnAuthenticationFinished(success);
  });
}

void TwitterHandler::SignOut() { TwitterKit::LogOut(); }
