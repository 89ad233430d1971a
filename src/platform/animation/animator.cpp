/*
 * Moves a playhead by frame time, has Sample turn it into a pose and writes that to the object's
 * local transform. Keyframes must ascend in time, as the end checks and the binary search depend
 * on it.
 */
#include "platform/animation/animator.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/core/time.h"

AnimatorKeyframe Animator::Sample(float t) const {
  if (keyframes.empty()) return {t, transform().localPosition, transform().localRotation};
  if (t <= keyframes.front().time) return keyframes.front();
  if (t >= keyframes.back().time) return keyframes.back();
  // The checks above leave a keyframe on either side of t. With keys at 0, 1 and 3 s and t = 2, b
  // is the key at 3, a the key at 1, and u = 1 / 2 = 0.5.
  auto next = std::upper_bound(keyframes.begin(), keyframes.end(), t,
                               [](float v, const AnimatorKeyframe& k) { return v < k.time; });
  const AnimatorKeyframe& b = *next;
  const AnimatorKeyframe& a = *(next - 1);
  float span = b.time - a.time;
  float u = span > 0 ? (t - a.time) / span : 1.0f;
  return {t, Vector3::Lerp(a.localPosition, b.localPosition, u), Quaternion::Slerp(a.localRotation, b.localRotation, u)};
}

void Animator::Update() {
  if (keyframes.empty()) return;
  float end = length();
  playbackTime += Time::deltaTime * speed;
  // On a 3 s track a playhead of 3.2 wraps to 0.2 when looping and otherwise stays at 3.
  if (loop && end > 0) playbackTime = Mathf::Repeat(playbackTime, end);
  else playbackTime = std::min(playbackTime, end);
  AnimatorKeyframe pose = Sample(playbackTime);
  transform().localPosition = pose.localPosition;
  transform().localRotation = pose.localRotation;
}

static const bool registered = [] {
  Registry::Class<Animator>("Animator")
      .Field("loop", &Animator::loop)
      .Field("speed", &Animator::speed)
      .Field("playbackTime", &Animator::playbackTime);
  return true;
}();
