#include "services/facebook_handler_velmora.h"

#include "platform/core/registry.h"
#include "platform/sdk/facebook/facebook_sdk.h"

namespace {
const bool registered = [] {
  Registry::Class<FacebookHandler_Velmora>("FacebookHandler_Velmora").Static("Instance", &FacebookHandler_Velmora::Instance);
  return true;
}();
}  // namespace

void FacebookHandler_Velmora::Awake() { Instance = this; }

void FacebookHandler_Velmora::Initialize() { FacebookSdk::Init(); }

void FacebookHandler_Velmora::LogEvent(const std::string& name, float valueToSum, const std::map<std::string, int64_t>& parameters) {
  FacebookSdk::LogAppEvent(name, valueToSum, parameters);
}
