#pragma once
// The sign-in both social stand-ins (Facebook, Twitter) share: the account signs in against the
// services server (/social/<provider>/login), which answers the player's name. What the player
// does with the login dialog is set from tests and the automation driver:
//   "ok"       the player accepts; the server decides (an unknown account is refused)
//   "refuse"   the player cancels the dialog
//   "timeout"  no answer ever comes; the login gives up after `timeoutSeconds` of game time
#include <functional>
#include <string>

struct SocialLoginResult {
  bool success = false;
  bool cancelled = false;
  std::string token;
  std::string name;
  std::string error;
};

struct SocialLoginSettings {
  std::string account = "jexaro.player";
  std::string answer = "ok";
  float timeoutSeconds = 30;
};

struct SdkAnswer;

// The server's answer to a login: signed in with a token, or why not.
SocialLoginResult ReadSocialLogin(const SdkAnswer& answer);

void SocialLogin(const std::string& provider, const SocialLoginSettings& settings,
                 std::function<void(const SocialLoginResult&)> done);
