#pragma once
// Takes down what re-creates the run from the gameplay scene's first frame: the seed it draws
// for the scene (before anything else in the scene is built), the ramp file's digest, the length
// of every frame, the controls of every physics step and the run's buttons pressed, then the
// drive's start and the run's ending. The kept replay carries it (showReplay), so the run can be
// verified by playing it again.
//
// When a run is being played back (RunTap in Play), the scene takes its seed and its inputs from
// that run instead, and records nothing.
#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/replay/run_inputs.h"

class RunRecorder : public Component {
 public:
  static inline Ref<RunRecorder> inst;

  void Awake() override;
  void OnDestroy() override;
  void FixedUpdate() override;
  void Update() override;

  // The drive began (the replay's recording starts with it).
  void DriveStarted();
  // What re-creates the run so far, its first replay sample taken after `sampleStep` steps.
  RunInputs Taken(uint32_t sampleStep) const;
  const RunInputs& run() const { return *active_; }
  bool playingBack() const { return playingBack_; }
  // Whether the drive has begun, and the game time (Time::time) it began at.
  bool driving() const { return driving_; }
  double driveClock() const { return driveClock_; }

  // The buttons whose presses change the run, by object name.
  static bool ChangesTheRun(const std::string& button);
  // SHA-256 hex of the ramp file ramp `number` is built from ("" when it cannot be read).
  static std::string RampDigest(int number);

 private:
  void NoteEnding();
  static void Apply(const RunEvent& event);
  std::size_t nextEvent_ = 0;
  RunInputs own_;
  RunInputs* active_ = &own_;
  bool playingBack_ = false;
  bool driving_ = false;
  double driveClock_ = 0;
};
