/*
 * Turns poses stamped by another clock into a smooth pose for the local clock. Add estimates the
 * offset between the clocks and files the pose in time order. Sample converts the local time with
 * that offset, steps back by the delay, then holds the first pose, blends two neighbours or runs
 * on from the last.
 */
#include "platform/multiplayer/snapshot_buffer.h"

#include <algorithm>

namespace {
// At 20 states a second this covers about 1.6 seconds, far more than the default delay needs.
constexpr std::size_t kMaxSnaps = 32;
Vector3 V(const float* f) { return {f[0], f[1], f[2]}; }
Quaternion Q(const float* f) { return {f[0], f[1], f[2], f[3]}; }
}  // namespace

void SnapshotBuffer::Add(const room::Pose& pose, double arrival) {
  // The quickest state seen sets the clock offset; slower ones pull it up only slowly, so one
  // late packet does not shift the whole picture.
  double est = arrival - pose.time;
  // With an offset of 0.05, an estimate of 0.15 moves it only to 0.051, while one of 0.04 is taken
  // at once.
  if (!haveOffset_ || est < offset_) offset_ = est;
  else offset_ += (est - offset_) * 0.01;
  haveOffset_ = true;

  if (!snaps_.empty() && pose.time <= snaps_.back().time) {
    auto at = std::lower_bound(snaps_.begin(), snaps_.end(), pose.time,
                               [](const room::Pose& p, double t) { return p.time < t; });
    // A repeated time is dropped, so the times in the buffer strictly increase.
    if (at != snaps_.end() && at->time == pose.time) return;
    snaps_.insert(at, pose);
  } else {
    snaps_.push_back(pose);
  }
  while (snaps_.size() > kMaxSnaps) snaps_.pop_front();
}

bool SnapshotBuffer::Sample(double now, Vector3& position, Quaternion& rotation, double* shownAt, double* ahead) const {
  if (snaps_.empty()) return false;
  if (ahead) *ahead = 0;
  // For now 20.00, offset 5.02 and delay 0.1, t is 14.88 on the sender's clock.
  double t = now - offset_ - delay;
  const room::Pose& first = snaps_.front();
  if (t <= first.time) {
    position = V(first.position);
    rotation = Q(first.rotation);
    if (shownAt) *shownAt = first.time;
    return true;
  }
  for (std::size_t i = 1; i < snaps_.size(); ++i) {
    const room::Pose& a = snaps_[i - 1];
    const room::Pose& b = snaps_[i];
    if (t <= b.time) {
      // Earlier passes have ruled out t <= a.time, so the divisor is positive. With a at 14.85, b
      // at 14.90 and t at 14.88, k is 0.6.
      float k = static_cast<float>((t - a.time) / (b.time - a.time));
      position = Vector3::LerpUnclamped(V(a.position), V(b.position), k);
      rotation = Quaternion::Slerp(Q(a.rotation), Q(b.rotation), k);
      if (shownAt) *shownAt = t;
      return true;
    }
  }
  const room::Pose& last = snaps_.back();
  double past = std::min(t - last.time, maxExtrapolate);
  position = V(last.position) + V(last.velocity) * static_cast<float>(past);
  rotation = Q(last.rotation);
  if (shownAt) *shownAt = last.time + past;
  if (ahead) *ahead = past;
  return true;
}
