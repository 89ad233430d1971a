/*
 * Start configures the push SDK and then starts Register, a coroutine that begins initialization,
 * checks the request once a frame and logs how it ended. A failed registration is logged and not
 * retried.
 */
#include "services/one_signal_handler_velmora.h"

#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/http/http_client.h"
#include "platform/sdk/onesignal/one_signal.h"

namespace {
const bool registered = [] {
  Registry::Class<OneSignalHandler_Velmora>("OneSignalHandler_Velmora")
      .Field("OneSignalID", &OneSignalHandler_Velmora::OneSignalID)
      .Static("requiresUserPrivacyConsent", &OneSignalHandler_Velmora::requiresUserPrivacyConsent)
      .Field("RegisterURL", &OneSignalHandler_Velmora::RegisterURL);
  return true;
}();
}  // namespace

void OneSignalHandler_Velmora::Start() {
  // A plain, case-sensitive substring match: the name may hold "LAVA" anywhere, and "Lava" doesn't
  // count.
  if (OneSignal::DeviceModel().find("LAVA") != std::string::npos) return;
  OneSignal::SetLogLevel(OneSignal::LogLevel::VERBOSE, OneSignal::LogLevel::NONE);
  OneSignal::SetRequiresUserPrivacyConsent(requiresUserPrivacyConsent);
  StartCoroutine(Register());
}

Routine OneSignalHandler_Velmora::Register() {
  auto request = OneSignal::Init(OneSignalID, RegisterURL);
  // Set right after Init, without waiting for the request to finish.
  OneSignal::SetInFocusDisplaying(OneSignal::OSInFocusDisplayOption::Notification);
  while (!request->isDone()) co_await WaitForNextFrame();
  if (request->isError()) Log::Warning("OneSignal registration failed: " + request->error());
  else Log::Info("OneSignal registered");
}
