/*
 * Registers this installation for push by posting its id, the app id and a model name as JSON, and
 * hands the request back to the caller. The three setters write their values to the log and store
 * nothing, so they do not change what Init sends.
 */
#include "platform/sdk/onesignal/one_signal.h"

#include <sys/utsname.h>

#include <fstream>

#include "platform/core/log.h"
#include "platform/http/http_client.h"
#include "platform/json/json.h"
#include "platform/storage/installation_id.h"

namespace {
// Tested for presence, not content: an override holding an empty string still wins, and passing
// nullopt brings back the real lookup.
std::optional<std::string>& ModelOverride() {
  static std::optional<std::string> model;
  return model;
}
}  // namespace

void OneSignal::SetLogLevel(LogLevel logLevel, LogLevel visualLevel) {
  Log::Info("OneSignal log level " + std::to_string(static_cast<int>(logLevel)) + ", visual " +
            std::to_string(static_cast<int>(visualLevel)));
}

void OneSignal::SetRequiresUserPrivacyConsent(bool required) {
  Log::Info(std::string("OneSignal requires user privacy consent: ") + (required ? "yes" : "no"));
}

void OneSignal::SetInFocusDisplaying(OSInFocusDisplayOption option) {
  Log::Info("OneSignal in-focus display " + std::to_string(static_cast<int>(option)));
}

std::shared_ptr<HttpRequest> OneSignal::Init(const std::string& appId, const std::string& registerURL) {
  Value body(Value::Record{{"installation", InstallationId::Get()}, {"appId", appId}, {"model", DeviceModel()}});
  return HttpClient::Post(registerURL, Json::Dump(body), "application/json");
}

std::string OneSignal::DeviceModel() {
  if (ModelOverride()) return *ModelOverride();
  // An absent file or an empty first line falls through to the host name, and "desktop" is left
  // for when uname fails.
  std::ifstream product("/sys/devices/virtual/dmi/id/product_name");
  std::string model;
  if (std::getline(product, model) && !model.empty()) return model;
  utsname u{};
  return uname(&u) == 0 ? u.nodename : "desktop";
}

void OneSignal::OverrideDeviceModel(std::optional<std::string> model) { ModelOverride() = std::move(model); }
