#pragma once
// Verifies a recorded run by playing it again: a fresh gameplay scene, set up with the run's
// choices and seed, is driven frame by frame with the run's frame lengths, physics-step controls
// and button presses, and what it does is compared with what the run recorded: the ramp file's
// digest first, then every sample of every recorded object, the ending and the time.
//
// The caller owns the engine (reset, no scene loaded) and the preference store (a folder of its
// own: the run's choices are written there); both are left as the re-run ended.
#include <string>

#include "platform/replay/replay_recording.h"

struct RunVerdict {
  int status = 2;          // 0 agrees, 1 disagrees, 2 not a run that can be verified
  bool verified = false;
  int step = -1;           // the first step at which the re-run differs (status 1)
  std::string reason;
  // What the re-run reached (status 0).
  int ramp = 0;
  std::string digest, vehicle, ending;
  double time = 0;
  int steps = 0;            // physics steps from the drive's start to the ending
  // The one JSON line `jexaro --verify` prints.
  std::string Json() const;
};

class RunVerifier {
 public:
  // How far a re-run sample may lie from the recorded one, metres: a file keeps positions as
  // 32-bit floats, which the re-run reproduces exactly; this only absorbs rounding.
  static constexpr float kTolerance = 0.001f;

  // `rampFile`: the ramp a custom-ramp run (ramp 0) was driven on; ignored for ramps 1 to 18.
  static RunVerdict Verify(const ReplayRecording& run, const std::string& rampFile = "");
  // The re-run alone: plays `run` back and answers the recording it made.
  static bool Replay(const ReplayRecording& run, const std::string& rampFile, ReplayRecording& rerun, RunInputs& seen,
                     std::string& error);
};
