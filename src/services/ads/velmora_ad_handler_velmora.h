#pragma once
// Downloads the publisher's house-ad picture at start-up, at most once per calendar day for the
// game it advertises (a new advertised game downloads at once).
#include <memory>
#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"

class HttpRequest;

class VelmoraAdHandler_Velmora : public Component {
 public:
  static inline Ref<VelmoraAdHandler_Velmora> Instance;
  bool isIntialized = false;

  void Awake() override;

  // Ends in PluginManager::OnVelmoraAdLoaded, downloaded or not.
  Routine Initialize();
  void DownLoadAd();
  void OnAdDownLoadCompleted(bool succeeded);

  // The picture's file in the data folder.
  static std::string PicturePath();

 private:
  Routine WaitForDownload(std::shared_ptr<HttpRequest> request);
  void Loaded();
};
