#pragma once
// The ghost: a see-through copy of the vehicle of a kept run, driving beside the player from the
// run's samples (interpolated between them) from the moment the player's drive begins. It is drawn
// only, with no collider, so nothing can touch it, and it shows while the ghost setting is on.
#include <optional>
#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/replay/replay_recording.h"

class GameObject;

class GhostCar : public Component {
 public:
  static inline Ref<GhostCar> inst;
  static constexpr float kAlpha = 0.4f;

  void Awake() override;
  // Picks the ghost of the ramp being played (Ghosts::For), unless a run is being played back.
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // Races `run` (its followed track, the vehicle driven); none stops the ghost.
  void Race(std::optional<ReplayRecording> run);
  bool racing() const { return run_.has_value(); }
  const ReplayRecording* run() const { return run_ ? &*run_ : nullptr; }
  int track() const { return track_; }
  // Game time since the player's drive began (negative before it).
  double raceTime() const;
  // Seconds into the ghost's recording that match `raceTime`: its drive began a step or so
  // before its first sample.
  double PlayheadAt(double raceTime) const;
  // The drawn copy, or null before a run is raced.
  GameObject* body() const { return body_.get(); }

 private:
  void Place(double raceTime);
  std::optional<ReplayRecording> run_;
  int track_ = -1;
  double lead_ = 0;
  Ref<GameObject> body_;
};
