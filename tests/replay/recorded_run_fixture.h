#pragma once
// A ramp driven by the autopilot in-process, its kept replay read back, and the engine and store
// made fresh again as a new process would find them, ready to play the run back.
#include <string>

#include "platform/core/engine.h"
#include "platform/physics/physics.h"
#include "platform/replay/replay_file.h"
#include "platform/storage/data_folder.h"
#include "platform/storage/prefs.h"
#include "platform/vehicle/vehicle_settings.h"
#include "replay/ghosts.h"
#include "replay/run_replays.h"
#include "run/enter_start_stunts.h"
#include "run/ramp_layout.h"
#include "run/ramp_trial.h"
#include "scenes/gameplay_scene.h"
#include "support/game_process.h"
#include "../run/gameplay_fixture.h"

class RecordedRunTest : public GameplayTest {
 protected:
  void SetUp() override {
    previous = DataFolder::Path();
    DataFolder::Set(folder.path());
    GameplayTest::SetUp();
    Ghosts::SetSessionGhost(std::nullopt);
  }
  void TearDown() override {
    RampLayout::PlayFile("");
    Ghosts::SetSessionGhost(std::nullopt);
    GameplayTest::TearDown();
    DataFolder::Set(previous);
  }

  // Ramp `ramp` driven with `vehicle` to its ending, and the run kept of it.
  ReplayRecording Drive(int ramp, const std::string& vehicle, std::string* ending = nullptr) {
    RampTrialResult r = RampTrial::Run(ramp, vehicle);
    if (ending) *ending = r.ending;
    // The results page opens a little after the goal, and the run is kept then.
    Engine::Get().Advance(4.0);
    ReplayRecording run;
    std::string error;
    EXPECT_TRUE(ReplayFile::Load(RunReplays::LastPath(ramp), run, error)) << error;
    return run;
  }

  // Everything as a fresh process has it.
  void Fresh() {
    Engine::Get().Reset();
    Prefs::DeleteAll();
    VehicleSettings::Get().ResetToDefaults();
    GameManager::replay = false;
    GameManager::SelectedVehicle = "";
    EnterStartStunts::startedstunts = false;
    Physics::gravity = Physics::defaultGravity();
    SceneManager::Register("GamePlay", 10, BuildGameplayScene);
  }

  TempDir folder;
  std::string previous;
};
