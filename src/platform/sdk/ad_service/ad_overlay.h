#pragma once
// The full-screen player of the local ad service: the creative, the network's name, the video's
// progress and a close button ("AdClose"). An interstitial can be closed once `closableAfter`
// seconds have passed; a rewarded video counts as watched only once it has played to its end,
// and a close before that is an early close. It runs on the real-time clock, so it plays over a
// paused game, and it stays across scene loads until it ends.
#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/sdk/ad_service/ad_service.h"

class Button;
class Image;
class Text;

class AdOverlay : public Component {
 public:
  std::string network;  // the network's id
  AdKind kind = AdKind::Interstitial;
  float duration = 6;
  float closableAfter = 3;
  float elapsed = 0;
  bool watched = false;

  static AdOverlay* Open(const std::string& network, AdKind kind, float duration, float closableAfter);

  void Update() override;
  // The close button: an early close of a rewarded video not yet watched to its end.
  void CloseNow();
  // Plays the rest at once and closes.
  void Finish();
  // The close button is awake: always for a rewarded video (an early close), for an
  // interstitial once `closableAfter` has passed.
  bool closable() const { return kind == AdKind::Rewarded || elapsed >= closableAfter; }

 private:
  void End(AdOutcome outcome);
  void Refresh();
  Ref<Button> close_;
  Ref<Text> status_;
  Ref<Image> progress_;
  bool ended_ = false;
};
