#pragma once
// The engine vendor's analytics sink: custom events with integer parameters.
#include <cstdint>
#include <map>
#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"

class EngineAnalyticsHandler_Velmora : public Component {
 public:
  static inline Ref<EngineAnalyticsHandler_Velmora> Instance;

  void Awake() override;
  void Start() override;
  void TrackEvent(const std::string& name, const std::map<std::string, int64_t>& parameters);
};
