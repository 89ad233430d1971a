/*
 * Keeps one process-wide tap that passes control inputs to or from a caller-owned RunInputs. Begin
 * stores the step and frame counters as bases, and every index is a distance from them. Vehicle
 * and Walker both go through Slot, which finds the entry of the current step, so in one step they
 * fill different fields of the same entry. Event and NoteFrame write only while recording, and End
 * resets the tap to Off.
 */
#include "platform/replay/run_tap.h"

#include "platform/core/time.h"

namespace {

struct Tap {
  RunTap::Mode mode = RunTap::Mode::Off;
  RunInputs* run = nullptr;
  long long baseStep = 0;
  long long baseFrame = 0;
};

Tap& State() {
  static Tap tap;
  return tap;
}

// The step running now (during a physics step), or the next one.
long long CurrentStep() {
  Tap& t = State();
  // The counter already includes a step that is running, so that one is taken off: with base 100,
  // the first step sees 101 and gets 0, and after it the result is 1. If Begin is called inside a
  // step, the rest of that step gives -1 and Slot returns null.
  return Time::fixedStepCount - t.baseStep - (Time::inFixedStep ? 1 : 0);
}

// Recorded inputs stop where the run stopped: past its end the controls are let go.
StepInput* Slot() {
  Tap& t = State();
  if (!t.run || t.mode == RunTap::Mode::Off) return nullptr;
  long long i = CurrentStep();
  if (i < 0) return nullptr;
  if (t.mode == RunTap::Mode::Record) {
    // A bound far past any run the recorder keeps: an hour of steps.
    if (i >= 180000) return nullptr;
    // Steps that nobody wrote get default entries, so the index stays the step number.
    if (t.run->steps.size() <= std::size_t(i)) t.run->steps.resize(std::size_t(i) + 1);
  }
  return std::size_t(i) < t.run->steps.size() ? &t.run->steps[std::size_t(i)] : nullptr;
}

}  // namespace

void RunTap::Begin(Mode mode, RunInputs* run) {
  Tap& t = State();
  t.mode = run ? mode : Mode::Off;
  t.run = run;
  t.baseStep = Time::fixedStepCount;
  t.baseFrame = Time::frameCount;
}

void RunTap::End() { State() = Tap{}; }
RunTap::Mode RunTap::mode() { return State().mode; }
RunInputs* RunTap::run() { return State().run; }

void RunTap::Vehicle(float& throttle, float& brake, float& steer, float& pitch, float& roll) {
  StepInput* s = Slot();

  if (!s) {
    // No entry while playing means neutral controls; while off or recording, the caller's values
    // stay as they are.
    if (mode() == Mode::Play) throttle = brake = steer = pitch = roll = 0;
    return;
  }
  if (mode() == Mode::Record) {
    s->throttle = throttle, s->brake = brake, s->steer = steer, s->pitch = pitch, s->roll = roll;
  } else {
    throttle = s->throttle, brake = s->brake, steer = s->steer, pitch = s->pitch, roll = s->roll;
  }
}

void RunTap::Walker(float& move, float& turn) {
  StepInput* s = Slot();
  if (!s) {
    if (mode() == Mode::Play) move = turn = 0;
    return;
  }
  if (mode() == Mode::Record) s->move = move, s->turn = turn;
  else move = s->move, turn = s->turn;
}

void RunTap::Event(const std::string& name) {
  Tap& t = State();
  if (t.mode != Mode::Record || !t.run || t.run->events.size() >= 100000) return;
  t.run->events.push_back({FrameIndex(), name});
}

void RunTap::NoteFrame(double unscaledSeconds) {
  Tap& t = State();
  if (t.mode != Mode::Record || !t.run) return;
  std::size_t i = FrameIndex();
  if (i >= 1'000'000) return;
  if (t.run->frames.size() <= i) t.run->frames.resize(i + 1, 0.0);
  t.run->frames[i] = unscaledSeconds;
}

uint32_t RunTap::StepsDone() {
  long long n = Time::fixedStepCount - State().baseStep - (Time::inFixedStep ? 1 : 0);
  return n < 0 ? 0 : uint32_t(n);
}

uint32_t RunTap::FrameIndex() {
  // The first frame after Begin is 0; the frame of Begin itself would be -1 and is clamped to 0.
  long long i = Time::frameCount - State().baseFrame - 1;
  return i < 0 ? 0 : uint32_t(i);
}
