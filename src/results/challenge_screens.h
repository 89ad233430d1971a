#pragma once
// Builds the side challenges a ramp layout carries, with their screens under the run's canvas:
//   "timedChallenge": the zone that invites to the timed pickup challenge, the challenge area it
//     leads to (a ramp layout of its own: floor, walls, pickups, the challenge vehicle and the
//     chase camera that follows it), the camera framing the invitation and the variant's four
//     screens;
//   "challengeRamp": the invitation zone and the challenge ramp it swaps in.
// Both are placed in the scene but hidden until the run reaches them.
#include "platform/core/value.h"
#include "run/ramp_layout.h"

class GameObject;

struct ChallengeSite {
  int number = 0;                      // the ramp's number
  GameObject* ramp = nullptr;          // the ramp's root, the run that a challenge puts aside
  GameObject* rampControls = nullptr;  // the ramp's own scripts
  GameObject* canvas = nullptr;        // the run's UI canvas
  GameObject* carControls = nullptr;   // the vehicle's on-screen controls
  RampLayout::ParkFn park;             // builds a vehicle by its name
  RampLayout::ParkFn arenaPark;        // builds the arena's own vehicle, driven without getting in
};

void BuildChallenges(const Value& layout, const ChallengeSite& site);
