#pragma once
// The Vungle SDK as the game's adapter uses it: initialize with the app id and its placements,
// ask whether a placement has an ad, load one (answered by the playable event), play it (answered
// by the finished event, which tells whether the view was completed), and the application's pause
// and resume. A placement whose id has "REWARD" in it plays rewarded videos, the others skippable
// interstitials. Events are raised on the main thread.
#include <string>
#include <vector>

#include "platform/sdk/ad_service/sdk_event.h"

class Vungle {
 public:
  struct AdFinishedEventArgs {
    bool IsCompletedView = false;
    bool WasCallToActionClicked = false;
    double TimeWatched = 0;
  };

  static void init(const std::string& appId, const std::vector<std::string>& placements);
  static bool isInitialized();
  static bool isAdvertAvailable(const std::string& placementId);
  static void loadAd(const std::string& placementId);
  static void playAd(const std::string& placementId);
  static void onPause();
  static void onResume();
  static bool paused();
  static void Reset();  // tests

  static inline SdkEvent<> onInitializeEvent;
  static inline SdkEvent<std::string, bool> adPlayableEvent;
  static inline SdkEvent<std::string, AdFinishedEventArgs> onAdFinishedEvent;
};
