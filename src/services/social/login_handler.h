#pragma once
// Social login for the login screen: enter as a guest or sign in with Facebook or Twitter, then
// open the game's first scene. A successful social login remembers its provider
// ("login_page_authetication_type") and the player's name ("player_name").
#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"

enum class LoginType : int { GUEST = 0, FACEBOOK = 1, TWITTER = 2 };

class LoginHandler : public Component {
 public:
  static inline Ref<LoginHandler> Instance;
  static constexpr const char* AuthenticationTypeKey = "login_page_authetication_type";
  static constexpr const char* PlayerNameKey = "player_name";

  LoginType loginType = LoginType::GUEST;
  // Where a finished login goes: the game's home screen (the layer's first scene is this login).
  std::string GameScene = "Menu";

  void Awake() override;

  void Login(LoginType type);
  void OnAuthenticationFinished(bool success);
  std::string GetName() const;
  void SignOut();
};
