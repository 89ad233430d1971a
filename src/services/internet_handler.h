#pragma once
// The start-up connectivity probe: one GET of a known page, given up after `timeOut` seconds.
// It runs once per process; its answer holds for the whole run.
#include <functional>
#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"

class InternetHandler : public Component {
 public:
  static inline Ref<InternetHandler> Instance;

  std::string probeURL;  // the page asked for
  float timeOut = 10.0f;
  float timer = 0;
  bool failed = false;

  void Awake() override;

  Routine CheckInternetConnection(std::function<void(bool)> callback);
};
