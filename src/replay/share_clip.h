#pragma once
// On the desktop the level-complete page's share action also offers a clip of the run: the
// ramp's last replay is rendered to "<data folder>/replays/ramp<N>_clip.mp4" in the background,
// and a toast says where it is when it is ready (or why there is none).
#include <memory>
#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"

class ClipJob;

class ShareClip : public Component {
 public:
  static inline Ref<ShareClip> inst;
  int width = 1280, height = 720, fps = 30;
  std::string program;  // the executable that makes the clip; empty: this game's own

  ShareClip();
  ~ShareClip() override;
  void Awake() override;
  void Update() override;

  void OfferClip();
  std::string ClipPath(int ramp) const;

 private:
  std::unique_ptr<ClipJob> job_;
  std::string clip_;
};
