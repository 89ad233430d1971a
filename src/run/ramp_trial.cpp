#include "run/ramp_trial.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/random.h"
#include "platform/core/scene_manager.h"
#include "platform/core/time.h"
#include "platform/storage/prefs.h"
#include "platform/vehicle/vehicle_controller.h"
#include "results/level_complete.h"
#include "run/autopilot.h"
#include "run/kerrow_enter_exit_car.h"

RampTrialResult RampTrial::Run(int number, const std::string& vehicle, double maxSeconds,
                               const std::function<void(double)>& watch, uint64_t seed) {
  Engine& engine = Engine::Get();
  Random::Seed(seed);
  for (auto [key, value] : {std::pair<const char*, int>{"IsTutorialDone", 1}, {"SelectedRamp", number}, {"SelectedChar", 1},
                            {"TotalRampsUnlocked", 18}, {"VehicleClassSelected", 1}, {"isPlayingTempLevel", 0}})
    Prefs::SetInt(key, value);
  SceneManager::LoadScene("GamePlay");
  engine.Step(2);
  RampTrialResult result;
  result.vehicle = vehicle;
  result.ending = "time";
  if (!Autopilot::inst) return result;
  Autopilot::inst->vehicle = vehicle;
  Autopilot::inst->SetOn(true);
  // Counted on the game's clock: a moment of slow motion stretches the wall clock, not the run.
  // Bounded on the wall clock too, should something stop the clock.
  const double step = 0.1, start = Time::time, wallStart = Time::unscaledTime;
  while (Time::time - start < maxSeconds && Time::unscaledTime - wallStart < maxSeconds * 4) {
    engine.Advance(step);
    result.seconds = Time::time - start;
    if (watch) watch(result.seconds);
    Kerrow_EnterExitCar* car = Kerrow_EnterExitCar::obj.get();
    if (car && car->isPlayerIn && car->carController) {
      result.topSpeed = std::max(result.topSpeed, std::fabs(car->carController->speed()));
      result.lastY = car->transform().position().y;
    }
    if (Prefs::GetInt("IsCompleted") == 1) {
      result.cleared = true;
      result.ending = "goal";
      break;
    }
    // The classic ending: the stunt over and the car at rest opens the classic page. The car
    // stopped short of the goal, so the ramp is not cleared.
    if (LevelComplete::obj && LevelComplete::obj->pageOpened()) {
      result.ending = "rest";
      break;
    }
    if (Prefs::GetInt("IsFailed") == 1) {
      result.ending = "fall";
      break;
    }
  }
  return result;
}
