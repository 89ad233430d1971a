#pragma once
// The bridge to the publisher's native helper: toasts, the progress dialog, yes/no dialogs and
// their answers, the exit web page, share intents and the device's processor architecture.
#include <memory>
#include <cstdint>
#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "services/services_types.h"

class NativeFunctionalities;

class VelmoraLibHandler_Velmora : public Component {
 public:
  VelmoraLibHandler_Velmora();
  ~VelmoraLibHandler_Velmora() override;

  static inline Ref<VelmoraLibHandler_Velmora> Instance;

  std::unique_ptr<NativeFunctionalities> nativeFunctionalities;
  bool isWebViewShown = false;
  NativeDialogType nativeDialogType = NativeDialogType::NONE;

  void Awake() override;
  void Start() override;
  // The back key no screen answered: the exit page online, the exit dialog offline.
  void LateUpdate() override;
  void OnApplicationPause(bool paused) override;

  void ShowToast(const std::string& message);
  // Local notifications through the helper.
  void CreateNotificationChannel(const std::string& name, const std::string& description, const std::string& id);
  void SetNotification(int id, int64_t delayMs, const std::string& title, const std::string& message,
                       const std::string& largeIcon, const std::string& smallIcon, const std::string& packageId,
                       const std::string& channelId);
  void CancelNotification(int id);
  void ShowLoading();
  void DismissLoading();
  // Opens the yes/no dialog; the answer (AlertCallback) is handled by `type`.
  void ShowAlertDialog(const std::string& message, const std::string& yes, const std::string& no, NativeDialogType type);
  // "os.arch", first three characters, upper-cased: "X86", "ARM", "AAR", ...
  std::string GetArchitecture();
  // Preloads the exit page of the configuration for this game's orientation.
  void LoadWebView();
  void Share(const std::string& packageName, const std::string& link);
  void IntentShare(const std::string& link);
  bool isAppInstalled(const std::string& packageName);
  void OnBackKey();

  // Answers from the helper, one string each.
  void AlertCallback(const std::string& result);
  void WebViewCallback(const std::string& message);
  void OnShareAppNotFound(const std::string& packageName);

 private:
  // The helper exists from the first call on, even when one comes before Start.
  NativeFunctionalities& Helper();
};
