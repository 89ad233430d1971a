#pragma once
// One ramp played start to end by the autopilot in the gameplay scene, headless, at the engine's
// fixed step: whether the vehicle reached the goal, and what happened on the way. The ramp
// clearing test and the design bench both run it. Only the goal clears a ramp: a car that comes
// to rest after the stunt has started opens the classic page, which is an ending of its own.
#include <cstdint>
#include <functional>
#include <string>

struct RampTrialResult {
  bool cleared = false;      // the goal was reached
  std::string ending;        // "goal", "rest" (the stunt over, the car at rest), "fall" (a fail zone) or "time"
  std::string vehicle;       // the vehicle driven
  double seconds = 0;        // game time from the scene opening to the ending
  float topSpeed = 0;        // metres per second
  float lastY = 0;           // height of the vehicle at the ending
};

class RampTrial {
 public:
  // Plays ramp `number` (1 to 18) with `vehicle` ("C7"), unlocked for the trial, for at most
  // `maxSeconds` of game time. The caller owns the engine and the store; both are left as the
  // run ended.
  // The random source is seeded with `seed` first, so a trial is the same every time (the
  // scenery's swings and picks are random). `watch`, when given, is called after every tenth of
  // a second with the game time.
  static RampTrialResult Run(int number, const std::string& vehicle, double maxSeconds = 150,
                             const std::function<void(double)>& watch = {}, uint64_t seed = 1);
};
