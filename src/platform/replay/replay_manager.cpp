#include "platform/replay/replay_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/time.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/replay/replay_object.h"
#include "platform/replay/run_tap.h"
#include "platform/ui/button.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_factory.h"

namespace {

// Divides per axis; an axis whose divisor is 0 keeps the numerator, so (2, 2, 0) over (2, 4, 0)
// gives (1, 0.5, 0) rather than a NaN that would spread into the shape's scale.
Vector3 Divide(const Vector3& a, const Vector3& b) {
  auto safe = [](float x, float y) { return y != 0 ? x / y : x; };
  return {safe(a.x, b.x), safe(a.y, b.y), safe(a.z, b.z)};
}

// The look of a marked object: every enabled renderer below it, placed relative to it. Objects
// switched off below the marker and other marked objects riding along (a driver in a car) are
// left out: they are not part of this object's look.
void CaptureLook(const GameObject& root, const GameObject& obj, std::vector<ReplayShape>& out) {
  // The root is exempt from both tests: it carries a marker itself and may be switched off when
  // its track begins. Returning here drops the whole subtree, not just this object.
  if (&obj != &root && (!obj.activeSelf() || obj.GetComponent<ReplayObject>())) return;
  const Transform& base = root.transform;
  for (MeshRenderer* r : obj.GetComponents<MeshRenderer>()) {
    if (!r->enabled()) continue;
    ReplayShape s;
    s.shape = r->shape;
    s.position = base.InverseTransformPoint(obj.transform.position());
    // The inverse comes first, so that root rotation times this value gives back the world
    // rotation; BuildShapes relies on that when it stores it as a part's local rotation.
    s.rotation = base.rotation().Inverse() * obj.transform.rotation();
    s.scale = Divide(obj.transform.lossyScale(), base.lossyScale());
    s.size = r->size;
    s.offset = r->offset;
    s.color = r->material.color;
    // BuildCopies takes a non-null mesh as the sign that the look is still complete in memory, so
    // it is set for mesh shapes only.
    s.mesh = r->shape == MeshShape::Mesh ? r->mesh : nullptr;
    out.push_back(s);
  }
  for (auto& child : obj.children()) CaptureLook(root, *child, out);
}

using UiAnchor::kTop;
constexpr Color kBar{0.12f, 0.16f, 0.28f, 0.85f};

}  // namespace

// Out-of-range steps are clamped first, so 5 plays like 3. Below zero the divisor is at least 2:
// step -1 gives 1 / (1 + 1) = 0.5.
float ReplayManager::SpeedFactor(int speedStep) {
  int s = std::clamp(speedStep, MinSpeedStep, MaxSpeedStep);
  return s >= 0 ? 1.0f + s : 1.0f / (1.0f - s);
}

void ReplayManager::Awake() { inst = this; }

// Cleans up by itself instead of calling Leave, so onLiveView is not called when the manager goes
// away during a replay. Live renderers are switched back on because they can outlive the manager.
void ReplayManager::OnDestroy() {
  if (mode_ == ReplayViewMode::Replay) HideLive(false);
  if (copies_) GameObject::Destroy(copies_.get());
  if (camera_) GameObject::Destroy(camera_.get());
  if (controls_) GameObject::Destroy(controls_.get());
}

void ReplayManager::Record() {
  if (mode_ == ReplayViewMode::Replay) Leave();
  data_ = ReplayRecording{};
  // The interval is a divisor in TrackFor and PoseAt, so a zero or negative setting falls back to
  // 0.02 s.
  data_.interval = recordInterval > 0 ? recordInterval : 0.02f;
  // The track indices in here belong to the recording just dropped.
  live_.clear();
  recording_ = true;
  // The first sample comes with the next physics step, as every later one does, so the samples
  // stay evenly spaced.
  sinceSample_ = data_.interval;
}

void ReplayManager::Stop() { recording_ = false; }

// Takes over a finished recording. Leaving first keeps copyOf_ in step with the tracks. With live_
// emptied, a following Play has no live objects to hide, since HideLive walks that list only.
void ReplayManager::SetRecording(ReplayRecording recording) {
  if (mode_ == ReplayViewMode::Replay) Leave();
  recording_ = false;
  live_.clear();
  data_ = std::move(recording);
}

void ReplayManager::FixedUpdate() {
  if (!recording_ || mode_ != ReplayViewMode::Live) return;
  // Carrying the remainder over keeps the average rate right when the interval is no multiple of
  // the step. With 0.05 s and steps of 0.02 s, samples fall on steps 1, 4, 6 and 9, which is 2.5
  // steps apart on average. The small tolerance stops rounding in the sum from delaying a sample
  // by a whole step.
  if (sinceSample_ + 1e-6 < data_.interval) {
    sinceSample_ += Time::fixedDeltaTime;
    return;
  }
  sinceSample_ -= data_.interval;
  sinceSample_ += Time::fixedDeltaTime;
  // Tests the length the recording would have with one more sample, so the limit is not overrun.
  // What was recorded up to here stays playable.
  if (data_.duration() + data_.interval > maxRecordSeconds) {
    Log::Warning("Replay: recording stopped after " + std::to_string(int(maxRecordSeconds)) + " s");
    recording_ = false;
    return;
  }
  Sample();
}

// Must run before Sample raises sampleCount, as the track's first pose belongs to the sample being
// taken now. An object first seen when 100 samples exist gets firstSample 100. The look is
// captured only here, so later changes to the renderers are not recorded.
int ReplayManager::TrackFor(ReplayObject& marker) {
  ReplayTrack track;
  track.name = marker.gameObject->name;
  track.follow = marker.follow;
  track.model = marker.model;
  track.firstSample = data_.sampleCount;
  CaptureLook(*marker.gameObject, *marker.gameObject, track.look);
  // Room for a minute up front, so a run's samples never stall a frame on a big copy.
  track.samples.reserve(static_cast<std::size_t>(60.0f / data_.interval) + 1);
  data_.tracks.push_back(std::move(track));
  return static_cast<int>(data_.tracks.size()) - 1;
}

void ReplayManager::Sample() {
  for (ReplayObject* marker : ReplayObject::All()) {
    // Entries whose track has ended stay in live_ and still count as known, so a marker gets one
    // track per recording at most.
    bool known = std::any_of(live_.begin(), live_.end(), [&](const Live& l) { return l.marker.get() == marker; });
    if (!known && marker->gameObject && !marker->gameObject->IsBeingDestroyed())
      live_.push_back({Ref<ReplayObject>(marker), TrackFor(*marker)});
  }
  for (Live& l : live_) {
    ReplayObject* marker = l.marker.get();
    if (!marker || l.track < 0) {
      l.track = -1;  // a track ends with its object
      continue;
    }
    // This reference stays valid because new tracks are added in the loop above, before any is
    // taken; a push_back in this loop could move the vector's contents.
    ReplayTrack& track = data_.tracks[l.track];
    // A track that missed a sample (its object was being destroyed) has ended.
    if (track.firstSample + static_cast<int>(track.samples.size()) != data_.sampleCount) {
      l.track = -1;
      continue;
    }
    const GameObject& g = *marker->gameObject;
    track.samples.push_back({g.transform.position(), g.transform.rotation(), g.activeInHierarchy()});
  }
  if (data_.sampleCount == 0) data_.firstSampleStep = RunTap::StepsDone();
  // Raised after every track has had its turn, because the gap test and TrackFor both compare
  // against the number of the current sample. It also rises when no object is marked, so the
  // recording's clock keeps running.
  ++data_.sampleCount;
}

// The order matters: an earlier replay is left before new copies replace its references, and the
// controls exist before they are refreshed. ShowCopies runs at once so that the copies stand at
// the starting pose without waiting for Update.
void ReplayManager::Play(int speedStep, bool playAtOnce, bool backwards, bool leaveWhenFinished) {
  recording_ = false;
  if (mode_ == ReplayViewMode::Replay) Leave();
  if (data_.empty()) Log::Warning("Replay: nothing was recorded, the replay is empty");
  mode_ = ReplayViewMode::Replay;
  speedStep_ = std::clamp(speedStep, MinSpeedStep, MaxSpeedStep);
  paused_ = !playAtOnce;
  backwards_ = backwards;
  leaveWhenFinished_ = leaveWhenFinished;
  playhead_ = backwards ? data_.duration() : 0.0;
  BuildCopies();
  HideLive(true);
  if (showControls) BuildControls();
  ShowCopies();
  RefreshControls();
}

// Does nothing in live view, so repeated calls report only one return. The callback comes last,
// when mode, references and live renderers are already restored, so it can start another replay
// from there.
void ReplayManager::Leave() {
  if (mode_ != ReplayViewMode::Replay) return;
  mode_ = ReplayViewMode::Live;
  if (copies_) GameObject::Destroy(copies_.get());
  if (camera_) GameObject::Destroy(camera_.get());
  if (controls_) GameObject::Destroy(controls_.get());
  copies_ = nullptr;
  camera_ = nullptr;
  controls_ = nullptr;
  copyOf_.clear();
  HideLive(false);
  if (onLiveView) onLiveView();
}

void ReplayManager::Update() {
  if (mode_ != ReplayViewMode::Replay) return;
  if (!paused_) {
    double end = backwards_ ? 0.0 : data_.duration();
    // Unscaled time keeps the replay running at its own speed whatever the game's time scale.
    // Backwards at step 2, a frame of 0.016 s moves the playhead by -1 x 3 x 0.016 = -0.048 s.
    playhead_ += (backwards_ ? -1.0 : 1.0) * SpeedFactor(speedStep_) * Time::unscaledDeltaTime;
    bool finished = backwards_ ? playhead_ <= end : playhead_ >= end;
    if (finished) {
      // Set exactly to the end, which keeps the playhead inside the recording and lets TogglePause
      // recognise a finished replay.
      playhead_ = end;
      ShowCopies();
      if (leaveWhenFinished_) {
        Leave();
        return;
      }
      paused_ = true;
    }
  }
  ShowCopies();
  RefreshControls();
}

void ReplayManager::LateUpdate() {
  // Runs after Update has placed the copies, so the camera aims at this frame's pose and not the
  // previous one.
  if (mode_ == ReplayViewMode::Replay) ChaseFollowedCopy();
}

// Which end counts as finished depends on the direction. After a forward run has ended, switching
// to backwards and pressing play runs back from there without a jump.
void ReplayManager::TogglePause() {
  if (mode_ != ReplayViewMode::Replay) return;
  // Play from a finished end starts over.
  if (paused_ && (backwards_ ? playhead_ <= 0 : playhead_ >= data_.duration())) playhead_ = backwards_ ? data_.duration() : 0;
  paused_ = !paused_;
  RefreshControls();
}

// The clamp also covers Slower and Faster, which simply stay at the last step. A value set in live
// view lasts only until Play, which brings its own.
void ReplayManager::SetSpeedStep(int speedStep) {
  speedStep_ = std::clamp(speedStep, MinSpeedStep, MaxSpeedStep);
  RefreshControls();
}
void ReplayManager::Slower() { SetSpeedStep(speedStep_ - 1); }
void ReplayManager::Faster() { SetSpeedStep(speedStep_ + 1); }

void ReplayManager::ToggleBackwards() {
  backwards_ = !backwards_;
  RefreshControls();
}

// Leaves the pause state alone, so a running replay carries on from the new place. In live view
// only the number changes, and Play resets it.
void ReplayManager::Scrub(double seconds) {
  playhead_ = std::clamp(seconds, 0.0, data_.duration());
  if (mode_ == ReplayViewMode::Replay) ShowCopies();
  RefreshControls();
}

// Index i is track i of the recording. In live view the list is empty, so the answer is null.
GameObject* ReplayManager::CopyOf(int index) const {
  if (index < 0 || index >= static_cast<int>(copyOf_.size())) return nullptr;
  return copyOf_[index].get();
}

void ReplayManager::BuildShapes(GameObject& copy, const ReplayTrack& track) {
  for (std::size_t i = 0; i < track.look.size(); ++i) {
    const ReplayShape& s = track.look[i];
    GameObject* part = GameObject::Create("Part" + std::to_string(i), &copy);
    part->transform.localPosition = s.position;
    part->transform.localRotation = s.rotation;
    part->transform.localScale = s.scale;
    auto* r = part->AddComponent<MeshRenderer>();
    r->shape = s.shape;
    r->size = s.size;
    r->offset = s.offset;
    r->material.color = s.color;
    r->mesh = s.mesh;
  }
}

void ReplayManager::BuildCopies() {
  GameObject* root = GameObject::Create("ReplayCopies");
  copies_ = root;
  copyOf_.clear();
  for (const ReplayTrack& track : data_.tracks) {
    GameObject* copy = GameObject::Create("Replay " + track.name, root);
    // Shapes read back from a file have lost their built meshes: the game builds the model.
    bool meshes = std::any_of(track.look.begin(), track.look.end(), [](const ReplayShape& s) { return s.mesh != nullptr; });
    // When buildModel is not installed or returns false, control falls through to the recorded
    // shapes. Either way exactly one entry is added to copyOf_ per track, which keeps the indices
    // aligned.
    if (!meshes && !track.model.empty() && buildModel && buildModel(*copy, track.model)) {
      copy->SetActive(false);
      copyOf_.emplace_back(copy);
      continue;
    }
    BuildShapes(*copy, track);
    // Copies start switched off; ShowCopies turns on those that have a visible pose at the
    // playhead.
    copy->SetActive(false);
    copyOf_.emplace_back(copy);
  }
  GameObject* cam = GameObject::Create("ReplayCamera");
  auto* c = cam->AddComponent<Camera>();
  c->depth = 100;
  // The new camera may itself be the main one by now, hence the second test. The copied view is
  // what shows until there is a copy to chase; the first chase then jumps straight to its goal.
  if (Camera* shown = Camera::main(); shown && shown != c) {
    cam->transform.SetPosition(shown->transform().position());
    cam->transform.SetRotation(shown->transform().rotation());
    c->backgroundColor = shown->backgroundColor;
    c->farClipPlane = shown->farClipPlane;
  }
  camera_ = cam;
  chaseStarted_ = false;
}

void ReplayManager::ShowCopies() {
  for (std::size_t i = 0; i < data_.tracks.size() && i < copyOf_.size(); ++i) {
    GameObject* copy = copyOf_[i].get();
    if (!copy) continue;
    ReplaySample pose;
    // PoseAt returns false outside the track's samples and may leave pose untouched, so pose is
    // used only when it succeeds. A hidden copy keeps its last placement.
    bool shown = data_.PoseAt(data_.tracks[i], playhead_, pose) && pose.visible;
    if (shown) {
      copy->transform.SetPosition(pose.position);
      copy->transform.SetRotation(pose.rotation);
    }
    if (copy->activeSelf() != shown) copy->SetActive(shown);
  }
}

void ReplayManager::HideLive(bool hide) {
  if (!hideLiveObjects) return;
  if (!hide) {
    for (auto& r : hidden_)
      if (r) r->SetEnabled(true);
    hidden_.clear();
    return;
  }
  // Only renderers that were on are remembered, so those the game had switched off stay off after
  // the replay. The same test keeps a renderer reached through two nested markers from being
  // listed twice.
  for (Live& l : live_) {
    if (!l.marker) continue;
    for (MeshRenderer* r : l.marker->gameObject->GetComponentsInChildren<MeshRenderer>(true))
      if (r->enabled()) {
        r->SetEnabled(false);
        hidden_.emplace_back(r);
      }
  }
}

void ReplayManager::ChaseFollowedCopy() {
  GameObject* cam = camera_.get();
  if (!cam) return;
  GameObject* target = nullptr;
  for (std::size_t i = 0; i < copyOf_.size() && i < data_.tracks.size(); ++i) {
    GameObject* copy = copyOf_[i].get();
    if (!copy || !copy->activeSelf()) continue;
    // The first visible copy serves as a fallback, and the first visible one marked follow
    // replaces it and ends the search. If the followed object is gone at this moment, the camera
    // moves to the fallback.
    if (!target || data_.tracks[i].follow) target = copy;
    if (data_.tracks[i].follow) break;
  }
  if (!target) return;
  // Behind the copy along its heading, kept level so a tumbling car does not spin the view.
  Vector3 heading = target->transform.forward();
  heading.y = 0;
  // A target pointing almost straight up or down leaves next to nothing once levelled, and
  // normalizing that would give a wild or undefined direction.
  if (heading.magnitude() < 0.1f) heading = Vector3::forward();
  heading = heading.normalized();
  Vector3 goal = target->transform.position() - heading * 9.0f + Vector3::up() * 3.5f;
  // Exponential easing makes the glide independent of frame rate: a frame of 1/60 s covers about
  // 9.5% of the gap, and two of them leave the same rest as one of 1/30 s. It uses unscaled time
  // and also runs while paused, so the camera settles after a scrub.
  float k = chaseStarted_ ? 1.0f - std::exp(-6.0f * std::max(Time::unscaledDeltaTime, 0.0f)) : 1.0f;
  chaseStarted_ = true;
  cam->transform.SetPosition(Vector3::LerpUnclamped(cam->transform.position(), goal, k));
  cam->transform.LookAt(target->transform.position() + Vector3::up());
}

void ReplayManager::BuildControls() {
  GameObject* canvas = UiFactory::CreateCanvas("ReplayControls", 50);
  controls_ = canvas;
  GameObject* bar = UiFactory::CreateImage(canvas, "ReplayBar", kTop, {0, -10}, {900, 150}, kBar)->gameObject;
  Slider* scrub = UiFactory::CreateSlider(bar, "ReplayScrub", kTop, {0, -20}, {840, 30});
  scrub->minValue = 0;
  // A recording with fewer than two samples lasts 0 s; the minimum keeps the slider's range from
  // being empty.
  scrub->maxValue = std::max(float(data_.duration()), 0.001f);
  Ref<ReplayManager> self(this);
  // The listener holds a Ref and tests it, in case the bar is used after the manager is gone. The
  // flag tells a player's drag from RefreshControls writing the playhead into the slider.
  scrub->AddListener([self](float v) {
    if (self && !self->settingScrub_) self->Scrub(v);
  });
  scrub_ = scrub;
  struct Control { const char* name; const char* caption; const char* op; float x; };
  // The op strings must match the names registered at the end of the file, and RefreshControls
  // finds the pause button by its object name, so a rename has to be made in both places.
  const Control row[] = {{"ReplayBackwards", "REV", "ToggleBackwards", -330},
                         {"ReplaySlower", "-", "Slower", -190},
                         {"ReplayPause", "II", "TogglePause", -70},
                         {"ReplayFaster", "+", "Faster", 50},
                         {"ReplayLeave", "LEAVE", "Leave", 340}};
  for (const Control& c : row)
    UiFactory::CreateButton(bar, c.name, c.caption, kTop, {c.x, -70}, {c.name == std::string("ReplayLeave") ? 160.0f : 110.0f, 64})
        ->AddListener(this, c.op);
  speedLabel_ = UiFactory::CreateText(bar, "ReplaySpeed", "1x", kTop, {175, -70}, {120, 64}, 30);
}

void ReplayManager::RefreshControls() {
  // There are no controls in live view or with showControls off, so callers need not check.
  if (!controls_) return;
  if (scrub_) {
    settingScrub_ = true;
    scrub_->value = static_cast<float>(playhead_);
    settingScrub_ = false;
  }
  if (speedLabel_) {
    float f = SpeedFactor(speedStep_);
    char text[32];
    // Whole factors print without decimals and fractions with two: step 3 backwards reads "-4x",
    // step -2 reads "0.33x".
    std::snprintf(text, sizeof text, f >= 1 ? "%s%.0fx" : "%s%.2fx", backwards_ ? "-" : "", f);
    speedLabel_->text = text;
  }
  if (Transform* pause = controls_->transform.Find("ReplayBar/ReplayPause"))
    if (auto* caption = pause->gameObject()->GetComponentInChildren<Text>(true)) caption->text = paused_ ? ">" : "II";
}

// The variable exists only so that its initializer runs during static initialization and registers
// the class without a call from elsewhere.
static const bool registered = [] {
  Registry::Class<ReplayManager>("ReplayManager")
      .Static("inst", &ReplayManager::inst)
      .Field("recordInterval", &ReplayManager::recordInterval)
      .Field("maxRecordSeconds", &ReplayManager::maxRecordSeconds)
      .Field("hideLiveObjects", &ReplayManager::hideLiveObjects)
      .Field("showControls", &ReplayManager::showControls)
      .Op("Record", &ReplayManager::Record)
      .Op("Stop", &ReplayManager::Stop)
      .Op("Play", &ReplayManager::Play)
      .Op("Leave", &ReplayManager::Leave)
      .Op("TogglePause", &ReplayManager::TogglePause)
      .Op("Slower", &ReplayManager::Slower)
      .Op("Faster", &ReplayManager::Faster)
      .Op("ToggleBackwards", &ReplayManager::ToggleBackwards)
      .Op("SetSpeedStep", &ReplayManager::SetSpeedStep)
      .Op("Scrub", &ReplayManager::Scrub)
      .Op("isRecording", &ReplayManager::isRecording)
      .Op("isPaused", &ReplayManager::isPaused)
      .Op("isBackwards", &ReplayManager::isBackwards)
      .Op("speedStep", &ReplayManager::speedStep)
      .Op("playhead", &ReplayManager::playhead)
      .RawOp("mode", false, [](Component* c, const Value::List&, Value& out, std::string&) {
        out = static_cast<ReplayManager*>(c)->mode() == ReplayViewMode::Replay ? "replay" : "live";
        return true;
      })
      .RawOp("duration", false, [](Component* c, const Value::List&, Value& out, std::string&) {
        out = static_cast<ReplayManager*>(c)->recording().duration();
        return true;
      })
      .RawOp("followedCopy", false, [](Component* c, const Value::List&, Value& out, std::string&) {
        auto* m = static_cast<ReplayManager*>(c);
        GameObject* copy = nullptr;
        // The search does not stop at a match, so with several follow tracks the last one is
        // reported, whether or not its copy is showing.
        for (std::size_t i = 0; i < m->recording().tracks.size(); ++i)
          if (m->recording().tracks[i].follow) copy = m->CopyOf(int(i));
        out = DescribeObject(copy);
        return true;
      });
  return true;
}();
