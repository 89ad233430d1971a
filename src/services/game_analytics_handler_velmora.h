#pragma once
// The GameAnalytics sink of reached pages: design events, with a level as the value.
#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"

class GameAnalytics_Handler_Velmora : public Component {
 public:
  static inline Ref<GameAnalytics_Handler_Velmora> Instance;

  void Awake() override;
  void Start() override;
  void TrackCustomEvent(const std::string& name);
  void TrackCustomEvent(const std::string& name, float value);
};
