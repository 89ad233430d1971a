#pragma once
// The login screen's buttons: enter as a guest, or sign in with Facebook or Twitter. The login
// handler of the services layer does the rest and opens the menu.
#include "platform/core/component.h"

class LoginSceneCalls : public Component {
 public:
  void Guest();
  void Facebook();
  void Twitter();
};
