/*
 * Turns a kept run into a body under this object and moves that body along the run's samples.
 * Start asks Ghosts for a run matching the recorder's inputs and gives it to Race, which picks a
 * track, builds the body and works out the lead; Update then sends the race time through Place.
 * Race leaves body_ set only with a run and a valid track_, which is what lets Place index the
 * track.
 */
#include "replay/ghost_car.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/storage/prefs.h"
#include "replay/ghost_splits.h"
#include "platform/core/time.h"
#include "platform/render/mesh_renderer.h"
#include "platform/replay/replay_manager.h"
#include "replay/ghosts.h"
#include "replay/run_recorder.h"

namespace {

// The look of the track: the model it names, else its recorded shapes.
void BuildLook(GameObject& body, const ReplayTrack& track) {
  // An unset buildModel hook, or one that answers false, falls through to the recorded shapes.
  if (!track.model.empty() && ReplayManager::buildModel && ReplayManager::buildModel(body, track.model)) return;
  ReplayManager::BuildShapes(body, track);
}

}  // namespace

void GhostCar::Awake() { inst = this; }

void GhostCar::Start() {
  RunRecorder* recorder = RunRecorder::inst.get();
  // A run already given to Race before Start is kept.
  if (!recorder || recorder->playingBack() || run_) return;
  const RunInputs& here = recorder->run();
  Race(Ghosts::For(here.ramp, here.digest, Prefs::GetInt("SelectedRamp", 1)));
  // Race drops a run that has no followed track, so run_ is tested again.
  if (run_) Log::Info("Racing a ghost of " + GhostSplits::TimeText(Ghosts::TimeOf(*run_)));
}

void GhostCar::OnDestroy() {
  if (body_) GameObject::Destroy(body_.get());
}

void GhostCar::Race(std::optional<ReplayRecording> run) {
  if (body_) GameObject::Destroy(body_.get());
  body_ = nullptr;
  run_ = std::move(run);
  track_ = -1;
  if (!run_) return;
  // The followed track with the most samples wins, the earlier one on a tie: 300, 900 and 900
  // samples pick index 1.
  for (std::size_t i = 0; i < run_->tracks.size(); ++i)
    if (run_->tracks[i].follow && (track_ < 0 || run_->tracks[i].samples.size() > run_->tracks[track_].samples.size()))
      track_ = int(i);
  if (track_ < 0) {
    run_.reset();
    return;
  }
  const RunInputs* inputs = run_->run ? &*run_->run : nullptr;
  // With driveStep 100, sampleStep 102 and a fixed step of 0.02 s the lead is 0.04 s. It is 0 for
  // a run without inputs.
  lead_ = inputs && inputs->sampleStep >= inputs->driveStep ? (inputs->sampleStep - inputs->driveStep) * double(inputs->fixedStep) : 0.0;
  GameObject* body = GameObject::Create("GhostBody", gameObject);
  BuildLook(*body, run_->tracks[track_]);
  // See-through, and casting no shadow: a memory of a run, not a vehicle.
  for (MeshRenderer* r : body->GetComponentsInChildren<MeshRenderer>(true)) {
    // Parts already fainter than kAlpha keep their own alpha.
    r->material.color.a = std::min(r->material.color.a, kAlpha);
    r->castShadows = false;
  }
  body->SetActive(false);
  body_ = body;
}

double GhostCar::raceTime() const {
  RunRecorder* recorder = RunRecorder::inst.get();
  // Any negative time means no drive is under way; Place hides the body on it and GhostSplits
  // waits.
  if (!recorder || !recorder->driving()) return -1;
  return Time::time - recorder->driveClock();
}

double GhostCar::PlayheadAt(double raceTime) const { return raceTime - lead_; }

void GhostCar::Update() { Place(raceTime()); }

void GhostCar::Place(double t) {
  GameObject* body = body_.get();
  if (!body || !run_) return;
  ReplaySample pose;
  // The playhead is negative during the lead, so it is held at 0: with a lead of 0.04 s, t = 0.01
  // gives -0.03 and asks for the pose at 0.
  bool shown = Ghosts::Enabled() && t >= 0 && run_->PoseAt(run_->tracks[track_], std::max(0.0, PlayheadAt(t)), pose) && pose.visible;
  if (shown) {
    body->transform.SetPosition(pose.position);
    body->transform.SetRotation(pose.rotation);
  }
  if (body->activeSelf() != shown) body->SetActive(shown);
}

static const bool registered = [] {
  Registry::Class<GhostCar>("GhostCar")
      .Static("inst", &GhostCar::inst)
      .Op("racing", &GhostCar::racing)
      .Op("raceTime", &GhostCar::raceTime);
  return true;
}();
