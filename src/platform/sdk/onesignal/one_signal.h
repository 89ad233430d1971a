#pragma once
// The OneSignal push SDK stand-in: initialized with the app id, it registers this installation
// (app id and device model) with the services server's push endpoint.
#include <memory>
#include <optional>
#include <string>

class HttpRequest;

class OneSignal {
 public:
  enum class LogLevel { NONE = 0, FATAL, ERROR, WARN, INFO, DEBUG, VERBOSE };
  enum class OSInFocusDisplayOption { None = 0, InAppAlert = 1, Notification = 2 };

  static void SetLogLevel(LogLevel logLevel, LogLevel visualLevel);
  static void SetRequiresUserPrivacyConsent(bool required);
  static void SetInFocusDisplaying(OSInFocusDisplayOption option);
  // Sends the registration to `registerURL`; the answer is the request in flight.
  static std::shared_ptr<HttpRequest> Init(const std::string& appId, const std::string& registerURL);

  // The device's model name: on the desktop the machine's product name (DMI), else its host name.
  static std::string DeviceModel();
  static void OverrideDeviceModel(std::optional<std::string> model);  // tests pose as a device
};
