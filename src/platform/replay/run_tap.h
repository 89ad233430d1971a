#pragma once
// Where the controls of a run are taken down or played back. The driven vehicle and the walking
// character pass the inputs they are about to use through here once per physics step: while a
// run is recorded they are kept, while one is played back they are replaced by the recorded
// ones. Discrete actions (a run's button pressed, the enter/exit key) are noted with Event.
#include <string>

#include "platform/replay/run_inputs.h"

class RunTap {
 public:
  enum class Mode { Off, Record, Play };

  // From the next frame on, frames and steps are counted from 0; `run` receives (Record) or
  // supplies (Play) the inputs, and must outlive the tap until End.
  static void Begin(Mode mode, RunInputs* run);
  static void End();
  static Mode mode();
  static RunInputs* run();

  static void Vehicle(float& throttle, float& brake, float& steer, float& pitch, float& roll);
  static void Walker(float& move, float& turn);
  static void Event(const std::string& name);
  // Called every frame by the recorder: keeps the frame's length.
  static void NoteFrame(double unscaledSeconds);

  // Physics steps done since Begin (the one running counts once it is over), and the index of
  // the current frame.
  static uint32_t StepsDone();
  static uint32_t FrameIndex();
};
