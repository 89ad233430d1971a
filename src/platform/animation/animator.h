#pragma once
// Plays a simple keyframe track of the object's local position and rotation while the component
// is enabled: a carrier that drives a section of the ramp, a bystander's idle sway. Switching it
// off holds the pose where it is; switching it on again carries on from there. Without keyframes
// it animates nothing and only its enabled state matters to the scripts that toggle it.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"

struct AnimatorKeyframe {
  float time = 0;  // seconds from the start of the track
  Vector3 localPosition;
  Quaternion localRotation;
};

class Animator : public Component {
 public:
  std::vector<AnimatorKeyframe> keyframes;  // in ascending time
  bool loop = false;
  float speed = 1;
  float playbackTime = 0;  // the playhead, in seconds of the track

  float length() const { return keyframes.empty() ? 0.0f : keyframes.back().time; }
  // A non-looping track has finished once the playhead reached its last keyframe.
  bool isFinished() const { return !loop && playbackTime >= length(); }

  // The track's pose at time `t` (clamped to the track), interpolated between its neighbours.
  AnimatorKeyframe Sample(float t) const;

  void Update() override;
};
