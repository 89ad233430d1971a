#pragma once
// Push notifications: at start, unless the device is one of the "LAVA" models, the push SDK is
// set up and initialized with the app id, which registers the installation with the server.
#include <string>

#include "platform/core/component.h"

class OneSignalHandler_Velmora : public Component {
 public:
  std::string OneSignalID;
  static inline bool requiresUserPrivacyConsent = false;
  std::string RegisterURL;  // the services server's push registration

  void Start() override;

 private:
  Routine Register();
};
