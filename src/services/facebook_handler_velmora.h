#pragma once
// The Facebook analytics sink: app events with a value to sum and integer parameters.
#include <cstdint>
#include <map>
#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"

class FacebookHandler_Velmora : public Component {
 public:
  static inline Ref<FacebookHandler_Velmora> Instance;

  void Awake() override;
  // Started by the façade once the configuration is loaded; app events before it are dropped.
  void Initialize();
  void LogEvent(const std::string& name, float valueToSum, const std::map<std::string, int64_t>& parameters);
};
