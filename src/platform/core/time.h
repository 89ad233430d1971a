#pragma once
// The game clock. `time` and `deltaTime` follow `timeScale`; the unscaled clocks do not.
// In headless runs every frame lasts exactly the fixed frame time, so runs are repeatable.
class Time {
 public:
  static inline float deltaTime = 0;            // scaled duration of the current frame
  static inline float unscaledDeltaTime = 0;
  static inline double frameSeconds = 0;        // the current frame's length as the engine was given it
  static inline float fixedDeltaTime = 0.02f;   // physics step
  static inline float timeScale = 1;
  static inline double time = 0;                // scaled time since start-up
  static inline double unscaledTime = 0;
  static inline double fixedTime = 0;
  static inline double realtimeSinceStartup = 0;
  static inline long long frameCount = 0;
  static inline long long fixedStepCount = 0;   // physics steps since start-up
  static inline bool inFixedStep = false;       // true while FixedUpdate runs

  static void Reset() {
    deltaTime = unscaledDeltaTime = 0;
    frameSeconds = 0;
    fixedDeltaTime = 0.02f;
    timeScale = 1;
    time = unscaledTime = fixedTime = realtimeSinceStartup = 0;
    frameCount = 0;
    fixedStepCount = 0;
    inFixedStep = false;
  }
};
