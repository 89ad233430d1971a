#pragma once
// The engine vendor's ad network as the game's adapter uses it: initialize once, then each
// placement ("video", "rewardedVideo") loads by itself and again after every showing; a showing
// reports finished, skipped or failed. Everything happens on the main thread.
#include <functional>
#include <string>

class EngineAdvertisement {
 public:
  enum class ShowResult { Failed, Skipped, Finished };
  struct ShowOptions {
    std::function<void(ShowResult)> resultCallback;
  };

  static bool isSupported() { return true; }
  static bool isInitialized();
  static void Initialize(const std::string& gameId, bool testMode);
  static bool IsReady(const std::string& placementId);
  static void Show(const std::string& placementId, const ShowOptions& options);
  // Forgets the initialization and the placements (tests).
  static void Reset();
};
