/*
 * Re-runs a recorded drive in the live engine and reduces the comparison to a verdict. Verify
 * turns away runs that lack inputs, an ending or their ramp file, checks the ramp digest, and only
 * then calls Replay. Replay writes the preferences, puts RunTap in Play, loads the scene and feeds
 * it the recorded frame lengths; the scene's RunRecorder and ReplayManager supply what is
 * compared. The first check that fails decides the step and the reason.
 */
#include "replay/run_verifier.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game_state/game_manager.h"
#include "platform/core/bounded_file.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene_manager.h"
#include "platform/core/sha256.h"
#include "platform/core/time.h"
#include "platform/json/json.h"
#include "platform/replay/replay_manager.h"
#include "platform/replay/run_tap.h"
#include "platform/storage/prefs.h"
#include "platform/ui/button.h"
#include "replay/run_recorder.h"
#include "run/kerrow_enter_exit_car.h"
#include "run/ramp_layout.h"

namespace {

}  // namespace

std::string RunVerdict::Json() const {
  Value::Record out;
  out["verified"] = verified;
  if (verified) {
    out["ramp"] = ramp;
    out["digest"] = digest;
    out["vehicle"] = vehicle;
    out["ending"] = ending;
    // Rounded to milliseconds: 61.23456 becomes 61.235.
    out["time"] = std::round(time * 1000.0) / 1000.0;
    out["steps"] = steps;
  } else {
    if (status == 1) out["step"] = step;
    out["reason"] = reason;
  }
  return Json::Dump(Value(out));
}

bool RunVerifier::Replay(const ReplayRecording& recorded, const std::string& rampFile, ReplayRecording& rerun,
                         RunInputs& seen, std::string& error) {
  if (!recorded.run) {
    error = "the replay was recorded without its inputs";
    return false;
  }
  // RunTap is given a pointer to this local copy, so each return after Begin has to call End
  // first.
  RunInputs run = *recorded.run;
  RampLayout::PlayFile(run.ramp == 0 ? rampFile : "");
  int ramp = run.ramp == 0 ? 1 : run.ramp;
  // The run's choices have to be stored before the scene is built from them. A custom ramp has no
  // number of its own, so 1 is selected for it.
  for (auto [key, value] : {std::pair<const char*, int>{"IsTutorialDone", 1}, {"SelectedRamp", ramp},
                            {"SelectedChar", run.character}, {"TotalRampsUnlocked", 18},
                            {"VehicleClassSelected", run.vehicleClass}, {"isPlayingTempLevel", 0},
                            {"IsPlayingMultiPlayerMode", 0}, {"StartInit", 0}})
    Prefs::SetInt(key, value);
  GameManager::UnLockVehicle(run.vehicle);
  Time::fixedDeltaTime = run.fixedStep;
  Engine& engine = Engine::Get();
  // Play has to be set before the scene loads: RunRecorder::Awake looks at the mode to choose
  // between this run's seed and a newly drawn one.
  RunTap::Begin(RunTap::Mode::Play, &run);
  SceneManager::LoadScene("GamePlay");
  // The scene is built at the end of this frame, which leaves the physics clocks as much game time
  // to carry over as the recorded run's scene started with.
  engine.Frame(run.remainder);
  if (!RunRecorder::inst || !RunRecorder::inst->playingBack()) {
    RunTap::End();
    error = "the gameplay scene did not start";
    return false;
  }
  // The scene's recorder does again, in each frame, what the player did in it.
  for (std::size_t f = 0; f < run.frames.size() && !engine.interrupted(); ++f) engine.Frame(run.frames[f]);
  if (ReplayManager::inst) rerun = ReplayManager::inst->recording();
  if (RunRecorder::inst) seen = RunRecorder::inst->Taken(rerun.firstSampleStep);
  RunTap::End();
  return true;
}

RunVerdict RunVerifier::Verify(const ReplayRecording& recorded, const std::string& rampFile) {
  RunVerdict v;
  if (!recorded.run) {
    v.reason = "the replay was recorded without its inputs: it cannot be verified";
    return v;
  }
  const RunInputs& run = *recorded.run;
  if (run.ending.empty()) {
    v.reason = "the run has no ending";
    return v;
  }
  if (run.ramp == 0 && rampFile.empty()) {
    v.reason = "a run on a ramp of the player's own is verified from its shared ramp file (.jxramp)";
    return v;
  }
  auto differs = [&](int step, const std::string& why) {
    v.status = 1;
    v.step = step;
    v.reason = why;
    return v;
  };
  std::string digest;
  if (run.ramp == 0) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (BoundedFile::Read(rampFile, 4u << 20, bytes, error)) digest = Sha256Hex(bytes);
  } else {
    RampLayout::PlayFile("");
    digest = RunRecorder::RampDigest(run.ramp);
  }
  // A ramp that could not be read leaves the digest empty and is answered like a changed one, at
  // step 0, before any scene is loaded.
  if (digest.empty() || digest != run.digest) return differs(0, "ramp digest does not match ramp " + std::to_string(run.ramp));

  ReplayRecording rerun;
  RunInputs seen;
  std::string error;
  if (!Replay(recorded, rampFile, rerun, seen, error)) {
    // The status stays 2: a re-run that did not start says nothing against the run.
    v.reason = error;
    return v;
  }
  // The first sample at which any recorded object is elsewhere, or missing, in the re-run.
  int first = -1;
  for (std::size_t k = 0; k < recorded.tracks.size(); ++k) {
    const ReplayTrack& a = recorded.tracks[k];
    const ReplayTrack* b = k < rerun.tracks.size() ? &rerun.tracks[k] : nullptr;
    for (std::size_t j = 0; j < a.samples.size(); ++j) {
      int at = a.firstSample + int(j);
      // Later samples cannot lower `first`, so it ends as the earliest mismatch over the tracks:
      // if track 0 differs at sample 50 and track 1 at 20, the result is 20.
      if (first >= 0 && at >= first) break;
      bool same = b && b->firstSample == a.firstSample && j < b->samples.size() &&
                  Vector3::Distance(a.samples[j].position, b->samples[j].position) <= kTolerance &&
                  a.samples[j].visible == b->samples[j].visible;
      if (!same) first = at;
    }
  }
  // With sampleStep 120 and a first mismatch at sample 30, the step is 120 + 30 - 1 = 149. If only
  // the starting step differs, `first` is still -1 and counts as 0, which gives 119.
  if (first >= 0 || rerun.firstSampleStep != run.sampleStep) {
    // A sample shows where things were before its step: what differs came from the step before.
    int step = std::max(0, int(run.sampleStep) + std::max(first, 0) - 1);
    return differs(step, "position differs at step " + std::to_string(step));
  }
  if (seen.ending != run.ending) {
    // The earlier of the two endings is reported: 900 recorded and 850 re-run gives 850. A re-run
    // without an ending has no end step to compare, so the recorded one is used.
    int step = int(std::min(run.endStep, seen.ending.empty() ? run.endStep : seen.endStep));
    return differs(step, "ending differs");
  }
  // One physics step of difference is allowed, and the factor leaves room for rounding: at a step
  // of 0.02 s, up to 0.020002 s passes.
  if (std::fabs(seen.time() - run.time()) > run.fixedStep * 1.0001) {
    int step = int(std::min(run.endStep, seen.endStep));
    return differs(step, "time differs");
  }
  v.status = 0;
  v.verified = true;
  v.ramp = run.ramp;
  v.digest = digest;
  v.vehicle = seen.vehicle.empty() ? run.vehicle : seen.vehicle;
  v.ending = seen.ending;
  v.time = seen.time();
  v.steps = int(seen.endStep - seen.driveStep);
  return v;
}
