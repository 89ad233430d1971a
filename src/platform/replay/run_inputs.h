#pragma once
// What re-creates a recorded run, kept beside its samples in the replay file: the ramp file's
// digest, the vehicle, the choices the run was set up with, the seed, the fixed step, the length
// of every frame and the inputs of every physics step, counted from the scene's first frame.
// Given the same binary, playing these again into a fresh gameplay scene takes the same steps in
// the same frames and ends the same way.
#include <cstdint>
#include <string>
#include <vector>

// What the player's controls asked for in one physics step: the driven vehicle's and the walking
// character's (zero for whichever was not in use).
struct StepInput {
  float throttle = 0, brake = 0, steer = 0, pitch = 0, roll = 0;
  float move = 0, turn = 0;
  bool operator==(const StepInput&) const = default;
};

// Something the player did that is no steady control: a button of the run pressed, the enter/exit
// key. `frame` is the frame in whose update it happened.
struct RunEvent {
  uint32_t frame = 0;
  std::string name;
  bool operator==(const RunEvent&) const = default;
};

struct RunInputs {
  std::string digest;        // SHA-256 hex of the ramp file's bytes
  int ramp = 0;              // 1 to 18, or 0 for a ramp file of the player's own
  std::string vehicle;       // "C7"
  int character = 1;
  int vehicleClass = 1;
  uint64_t seed = 0;
  float fixedStep = 0.02f;
  double remainder = 0;      // game time left over from the frame before the scene's first
  // The game clocks when the scene was built (time, fixed-step time, unscaled time).
  double clockTime = 0, clockFixedTime = 0, clockUnscaledTime = 0;
  std::vector<double> frames;        // unscaled length of every frame
  std::vector<StepInput> steps;      // every physics step's inputs
  std::vector<RunEvent> events;
  uint32_t sampleStep = 0;   // steps done before the replay's first sample was taken
  uint32_t driveStep = 0;    // steps done when the drive began
  uint32_t endStep = 0;      // steps done when the run reached its ending
  std::string ending;        // "complete", "fail", or "" while the run goes on

  // The run's time: from the drive's start to its ending, in game time.
  double time() const { return endStep > driveStep ? (endStep - driveStep) * double(fixedStep) : 0.0; }
  bool operator==(const RunInputs&) const = default;
};
