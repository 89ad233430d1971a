#pragma once
// The start-up menu ad of "BaseScene": the house-ad picture on a full-screen panel (a tap opens
// the advertised game's store page; closing, or coming back from the store, goes on), or the
// AdMob interstitial loaded in the first scene; then the game's first scene.
#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "services/services_types.h"

class GameObject;
class Image;

class MenuAdHandler_Velmora : public Component {
 public:
  int PresentAdIndex = 0;
  int TotalAdsCount = 0;
  Ref<GameObject> MenuAd;     // the full-screen panel
  std::string menuAdTexture;  // the picture's file
  Ref<Image> menuAd;          // the picture element
  static inline bool isAdLoaded = false;

  void Start() override;
  void OnApplicationPause(bool paused) override;

  void LoadMenuAd();
  void LoadAd();
  Routine LoadVelmoraAd();
  void GooglePlayGamesMainThread();
  void Close();
  void DisableMenuAd();
  void OnAdClick();
  static void LoadGameScene();

  void ShowInterstitial();
  void ShowRewardedVideo(RewardType_Velmora placement);
  void RequestInterstitial();
};
