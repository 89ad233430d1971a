/*
 * Runs a login from the chosen provider to the game's scene. Login records the type and starts the
 * provider, and OnAuthenticationFinished takes the result, stores provider and name in Prefs and
 * loads GameScene. GetName and SignOut work from those stored keys, so they also hold after a
 * restart.
 */
#include "services/social/login_handler.h"

#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/scene_manager.h"
#include "platform/storage/prefs.h"
#include "services/facebook_handler_velmora.h"
#include "services/social/twitter_handler.h"

namespace {
const bool registered = [] {
  Registry::Class<LoginHandler>("LoginHandler")
      .Static("Instance", &LoginHandler::Instance)
      .Field("loginType", &LoginHandler::loginType)
      .Field("GameScene", &LoginHandler::GameScene)
      .Op("Login", &LoginHandler::Login)
      .Op("OnAuthenticationFinished", &LoginHandler::OnAuthenticationFinished)
      .Op("GetName", &LoginHandler::GetName)
      .Op("SignOut", &LoginHandler::SignOut);
  return true;
}();

const char* TypeName(LoginType type) {
  switch (type) {
    case LoginType::GUEST: return "GUEST";
    case LoginType::FACEBOOK: return "FACEBOOK";
    case LoginType::TWITTER: return "TWITTER";
  }
  // Reached for a number outside the enum, which a cast from an int can produce.
  return "?";
}
}  // namespace

void LoginHandler::Awake() { Instance = this; }

void LoginHandler::Login(LoginType type) {
  // Stored first because OnAuthenticationFinished gets just a success flag and reads the provider
  // from here; the guest case calls it at once.
  loginType = type;
  switch (type) {
    case LoginType::GUEST: OnAuthenticationFinished(true); break;
    case LoginType::FACEBOOK:
      if (FacebookHandler_Velmora::Instance) FacebookHandler_Velmora::Instance->Login(FacebookSignIn::Authenticattion);
      break;
    case LoginType::TWITTER:
      if (TwitterHandler::Instance) TwitterHandler::Instance->Login();
      break;
  }
}

void LoginHandler::OnAuthenticationFinished(bool success) {
  Log::Info(std::string("Login ") + TypeName(loginType) + ": " + (success ? "success" : "failed"));
  // A guest login writes no keys, so GetName doesn't take a guest for a signed-in player.
  if (loginType != LoginType::GUEST && success) {
    std::string name;
    if (loginType == LoginType::FACEBOOK && FacebookHandler_Velmora::Instance) name = FacebookHandler_Velmora::Instance->userName;
    if (loginType == LoginType::TWITTER && TwitterHandler::Instance) name = TwitterHandler::Instance->GetName();
    Prefs::SetInt(AuthenticationTypeKey, static_cast<int>(loginType));
    Prefs::SetString(PlayerNameKey, name);
  }
  // A failed social login loads nothing, which leaves the player on the current scene to try
  // again.
  if (loginType == LoginType::GUEST || success) SceneManager::LoadScene(GameScene);
}

std::string LoginHandler::GetName() const {
  if (Prefs::HasKey(AuthenticationTypeKey)) return Prefs::GetString(PlayerNameKey, "");
  return "Player";
}

void LoginHandler::SignOut() {
  if (Prefs::HasKey(AuthenticationTypeKey)) {
    // The stored provider decides, not loginType, which is back to GUEST after a restart. It must
    // be read before the keys are deleted below.
    auto stored = static_cast<LoginType>(Prefs::GetInt(AuthenticationTypeKey));
    if (stored == LoginType::TWITTER && TwitterHandler::Instance) TwitterHandler::Instance->SignOut();
    if (stored == LoginType::FACEBOOK && FacebookHandler_Velmora::Instance) FacebookHandler_Velmora::Instance->SignOut();
  }
  Prefs::DeleteKey(AuthenticationTypeKey);
  Prefs::DeleteKey(PlayerNameKey);
  Log::Info("Sign OUt Successfully");
}
