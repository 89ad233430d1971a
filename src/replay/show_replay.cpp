#include "replay/show_replay.h"

#include "front_end/language/language_handler.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/replay/replay_manager.h"
#include "platform/storage/prefs.h"
#include "replay/run_recorder.h"
#include "replay/run_replays.h"
#include "run/ramp_layout.h"

namespace {

void SetShown(const Ref<GameObject>& page, bool shown) {
  if (page) page->transform.localScale = shown ? Vector3::one() : Vector3::zero();
}

// Looks at the active state, not the scale, so a page shrunk by SetShown still counts as open.
bool IsOpen(const Ref<GameObject>& page) { return page && page->activeInHierarchy(); }

}  // namespace

void showReplay::Start() {
  obj = this;
  SetShown(loadingPage, false);
}

void showReplay::StartRecording() {
  ramp_ = Prefs::GetInt("SelectedRamp", 1);
  if (ReplayManager::inst) ReplayManager::inst->Record();
  if (RunRecorder::inst) RunRecorder::inst->DriveStarted();
}

void showReplay::StopRecording() {
  if (ReplayManager::inst) ReplayManager::inst->Stop();
}

void showReplay::ShowReplay() {
  // A second press during the loading second or the playback is ignored.
  if (handingOver_ || replaying_) return;
  StartCoroutine(ReplayWithDelay());
}

Routine showReplay::ReplayWithDelay() {
  handingOver_ = true;
  SetShown(loadingPage, true);
  SetShown(LCPage, false);
  co_await WaitForSeconds(1.0f);
  SetShown(loadingPage, false);
  handingOver_ = false;
  replaying_ = true;
  if (!ReplayManager::inst) co_return;
  ReplayManager::inst->Play(0, true, false, true);
  // The replay's controls are built as it starts, after the scene's texts were given theirs.
  if (GameObject* bar = ReplayManager::inst->controls()) LanguageHandler::ObserveTexts(*bar);
}

void showReplay::Update() {
  // The recorder has gone back to live view by itself (or the player left): the page returns.
  if (replaying_ && !(ReplayManager::inst && ReplayManager::inst->mode() == ReplayViewMode::Replay)) {
    replaying_ = false;
    SetShown(LCPage, true);
  }
}

void showReplay::LateUpdate() {
  ReplayManager* recorder = ReplayManager::inst.get();
  // The pages stay open for many frames; once EndRun has stopped the recording, this check keeps
  // the run from being saved again.
  if (!recorder || !recorder->isRecording()) return;
  // If both pages are open, the run counts as cleared.
  if (IsOpen(clearedPage)) EndRun(true);
  else if (IsOpen(failedPage)) EndRun(false);
}

void showReplay::EndRun(bool cleared) {
  StopRecording();
  if (!ReplayManager::inst) return;
  // A run played back to be verified is not the player's: nothing of it is kept.
  if (RunRecorder::inst && RunRecorder::inst->playingBack()) return;
  ReplayRecording run = ReplayManager::inst->recording();
  // A run keeps what re-creates it when it had a drive of a known vehicle on a ramp file that
  // could be read; otherwise it is kept as a replay alone, which plays but cannot be verified.
  if (RunRecorder::inst) {
    RunInputs taken = RunRecorder::inst->Taken(run.firstSampleStep);
    if (!taken.vehicle.empty() && taken.digest.size() == 64 && taken.endStep >= taken.driveStep) run.run = std::move(taken);
  }
  // A ramp of the player's own keeps its runs apart, its best with the ramp in one file.
  if (!RampLayout::PlayedFile().empty()) RunReplays::KeepCustom(run, RampLayout::PlayedFile(), cleared);
  else RunReplays::Keep(run, ramp_, cleared);
}

static const bool registered = [] {
  Registry::Class<showReplay>("showReplay")
      .Static("obj", &showReplay::obj)
      .Field("loadingPage", &showReplay::loadingPage)
      .Field("LCPage", &showReplay::LCPage)
      .Op("StartRecording", &showReplay::StartRecording)
      .Op("StopRecording", &showReplay::StopRecording)
      .Op("ShowReplay", &showReplay::ShowReplay)
      .Op("isHandingOver", &showReplay::isHandingOver)
      .RawOp("LCPageShown", false, [](Component* c, const Value::List&, Value& out, std::string&) {
        // Here both conditions count: the page must be active and at exactly full scale, so one
        // hidden by SetShown answers false.
        const Ref<GameObject>& page = static_cast<showReplay*>(c)->LCPage;
        out = page && page->activeInHierarchy() && page->transform.localScale == Vector3::one();
        return true;
      });
  return true;
}();
