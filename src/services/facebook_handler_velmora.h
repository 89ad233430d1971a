#pragma once
// The services layer's Facebook adapter: SDK start-up, app events (one of the analytics sinks),
// login for a purpose (authentication for the login screen, or a link share), the player's name
// and profile picture, and the link share.
#include <cstdint>
#include <map>
#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "services/services_types.h"

class FacebookHandler_Velmora : public Component {
 public:
  static inline Ref<FacebookHandler_Velmora> Instance;

  bool isInitialized = false;
  std::string userName;
  FacebookSignIn signIn = FacebookSignIn::NONE;
  // The downloaded profile picture (a PNG in the data folder); empty until it has arrived.
  std::string PlayerProfilePic;

  void Awake() override;

  // Started by the façade once the configuration is loaded; app events before it are dropped.
  void Initialize();
  void LogEvent(const std::string& name, float valueToSum, const std::map<std::string, int64_t>& parameters);
  void Login(FacebookSignIn purpose);
  void SignOut();

 private:
  void OnLoggedIn(bool loggedIn);
  void OnAuthenticated();
  void ShareLink();
  void LoadProfilePicture();
};
