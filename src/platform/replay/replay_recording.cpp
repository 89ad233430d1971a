#include "platform/replay/replay_recording.h"

#include <cmath>

bool ReplayRecording::PoseAt(const ReplayTrack& track, double seconds, ReplaySample& out) const {
  if (track.samples.empty() || interval <= 0) return false;
  double at = seconds / interval - track.firstSample;
  int last = static_cast<int>(track.samples.size()) - 1;
  // Half an interval of grace past either end, so the first and last samples show for their slot.
  if (at < -0.5 || at > last + 0.5) return false;
  if (at <= 0) { out = track.samples.front(); return true; }
  if (at >= last) { out = track.samples.back(); return true; }
  int i = static_cast<int>(std::floor(at));
  float t = static_cast<float>(at - i);
  const ReplaySample& a = track.samples[i];
  const ReplaySample& b = track.samples[i + 1];
  out.position = Vector3::LerpUnclamped(a.position, b.position, t);
  out.rotation = Quaternion::Slerp(a.rotation, b.rotation, t);
  out.visible = t < 0.5f ? a.visible : b.visible;
  return true;
}
