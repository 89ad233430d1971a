#pragma once
// The one-time install ping to the publisher's tracking server; once it has succeeded the
// preference "CountIncreasedOnInstall" keeps it from being sent again.
#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"

class TrackInstallsHandler : public Component {
 public:
  static inline Ref<TrackInstallsHandler> Instance;

  bool isInitialized = false;
  std::string TrackServer;  // base address of the tracking server

  void Awake() override;
  Routine Initialize();
};
