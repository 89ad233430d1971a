#include "platform/sdk/facebook/facebook_sdk.h"

#include <atomic>

#include "platform/core/log.h"
#include "platform/sdk/analytics_queue.h"

namespace {
std::atomic<bool> initialized{false};
}

void FacebookSdk::Init() {
  if (!initialized.exchange(true)) Log::Info("Facebook SDK initialized");
}

bool FacebookSdk::IsInitialized() { return initialized.load(); }

void FacebookSdk::Reset() { initialized = false; }

void FacebookSdk::LogAppEvent(const std::string& name, float valueToSum, const std::map<std::string, int64_t>& parameters) {
  if (!IsInitialized()) {
    Log::Info("Facebook SDK not initialized, app event " + name + " dropped");
    return;
  }
  Value::Record params;
  for (const auto& [key, value] : parameters) params[key] = value;
  AnalyticsQueue::For("Facebook").Add(name, {{"kind", "app"}, {"valueToSum", valueToSum}, {"parameters", Value(std::move(params))}});
}
