#include "replay/run_recorder.h"

#include <algorithm>

#include "game_state/game_manager.h"
#include "platform/core/bounded_file.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/registry.h"
#include "platform/core/sha256.h"
#include "platform/core/time.h"
#include "platform/physics/physics_world.h"
#include "platform/replay/run_tap.h"
#include "platform/storage/prefs.h"
#include "platform/ui/button.h"
#include "run/kerrow_enter_exit_car.h"
#include "run/ramp_layout.h"

bool RunRecorder::ChangesTheRun(const std::string& button) {
  static const char* const kRunButtons[] = {"DriveBtn",      "GetDownBtn",  "InstOkBtn",     "CloseCarChooseBtn",
                                            "CloseChallenge", "WelcomeOkBtn", "SwipeOkBtn",   "JoystickOkBtn",
                                            "Pause",          "resume",       "CharPause",    "Charresume"};
  return std::any_of(std::begin(kRunButtons), std::end(kRunButtons), [&](const char* b) { return button == b; });
}

std::string RunRecorder::RampDigest(int number) {
  std::vector<uint8_t> bytes;
  std::string error;
  // As large as a ramp file may be.
  if (!BoundedFile::Read(RampLayout::FileFor(std::max(1, number)), 4u << 20, bytes, error)) return "";
  return Sha256Hex(bytes);
}

void RunRecorder::Awake() {
  inst = this;
  // The scene's physics starts from a world of its own, whatever came before it.
  PhysicsWorld::Get().Restart();
  if (RunTap::mode() == RunTap::Mode::Play && RunTap::run()) {
    // A run played back: its own seed and left-over time, its frames counted afresh.
    playingBack_ = true;
    active_ = RunTap::run();
    Random::Seed(active_->seed);
    Engine::Get().SetFixedRemainder(active_->remainder);
    Time::time = active_->clockTime;
    Time::fixedTime = active_->clockFixedTime;
    Time::unscaledTime = Time::realtimeSinceStartup = active_->clockUnscaledTime;
    RunTap::Begin(RunTap::Mode::Play, active_);
    return;
  }
  own_ = RunInputs{};
  own_.seed = Random::Next64();
  Random::Seed(own_.seed);
  int ramp = std::max(1, Prefs::GetInt("SelectedRamp", 1));
  own_.ramp = RampLayout::PlayedFile().empty() ? ramp : 0;
  own_.digest = RampDigest(ramp);
  own_.character = Prefs::GetInt("SelectedChar", 1);
  own_.vehicleClass = Prefs::GetInt("VehicleClassSelected", 1);
  own_.fixedStep = Time::fixedDeltaTime;
  own_.remainder = Engine::Get().fixedRemainder();
  own_.clockTime = Time::time;
  own_.clockFixedTime = Time::fixedTime;
  own_.clockUnscaledTime = Time::unscaledTime;
  RunTap::Begin(RunTap::Mode::Record, &own_);
  Ref<RunRecorder> self(this);
  Button::pressed = [self](const Button& b) {
    if (self && b.gameObject && ChangesTheRun(b.gameObject->name)) RunTap::Event(b.gameObject->name);
  };
}

void RunRecorder::OnDestroy() {
  if (RunTap::run() == active_) RunTap::End();
  if (!playingBack_) Button::pressed = nullptr;
}

void RunRecorder::FixedUpdate() { NoteEnding(); }

void RunRecorder::Update() {
  if (!playingBack_) RunTap::NoteFrame(Time::frameSeconds);
  // Played back, what the player did in a frame is done again in that frame's update.
  if (playingBack_ && RunTap::run() == active_)
    for (uint32_t frame = RunTap::FrameIndex(); nextEvent_ < active_->events.size() && active_->events[nextEvent_].frame <= frame; ++nextEvent_)
      Apply(active_->events[nextEvent_]);
  NoteEnding();
}

void RunRecorder::Apply(const RunEvent& e) {
  if (e.name == "GetOut") {
    if (Kerrow_EnterExitCar::obj) Kerrow_EnterExitCar::obj->GetOutByKey();
    return;
  }
  if (!ChangesTheRun(e.name)) return;
  if (GameObject* g = GameObject::Find(e.name))
    if (auto* b = g->GetComponent<Button>()) b->Press();
}

// Also while a run plays back: `own_` keeps what this scene saw of its drive and its ending.
void RunRecorder::NoteEnding() {
  if (!own_.ending.empty()) return;
  if (Prefs::GetInt("IsCompleted") == 1) own_.ending = "complete";
  else if (Prefs::GetInt("IsFailed") == 1) own_.ending = "fail";
  else return;
  own_.endStep = RunTap::StepsDone();
}

void RunRecorder::DriveStarted() {
  own_.driveStep = RunTap::StepsDone();
  driving_ = true;
  driveClock_ = Time::time;
  own_.vehicle = GameManager::SelectedVehicle;
}

RunInputs RunRecorder::Taken(uint32_t sampleStep) const {
  RunInputs run = playingBack_ && RunTap::run() == active_ ? *active_ : own_;
  // What this scene saw of its drive and ending, also when it plays a run back.
  run.driveStep = own_.driveStep;
  run.endStep = own_.endStep;
  run.ending = own_.ending;
  if (!own_.vehicle.empty()) run.vehicle = own_.vehicle;
  run.sampleStep = sampleStep;
  return run;
}

static const bool registered = [] {
  Registry::Class<RunRecorder>("RunRecorder").Static("inst", &RunRecorder::inst).Op("DriveStarted", &RunRecorder::DriveStarted);
  return true;
}();
