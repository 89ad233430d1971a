#pragma once
// The frame loop. One Frame(dt):
//   clocks advance -> systems' BeginFrame (input) -> Start for new components ->
//   fixed steps of 0.02 s (FixedUpdate, then the systems' physics step) -> Update ->
//   timed calls and routines -> LateUpdate -> systems' Render -> end-of-frame routines ->
//   destruction -> scene loads.
// Tests and headless runs drive it with Step(frames) / Advance(seconds) at a fixed frame time.
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/routine.h"
#include "platform/core/scene_manager.h"

class Component;
class GameObject;
class Scene;

// A back end hooked into the frame: physics, rendering, audio, input.
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  virtual void BeginFrame() {}
  virtual void FixedStep(float /*dt*/) {}
  virtual void Render() {}
  virtual void EndFrame() {}
  // An object is about to be destroyed (its components are still there).
  virtual void OnObjectDestroyed(GameObject& /*obj*/) {}
  // A tool moved the object by hand: bodies stop where they were put.
  virtual void OnObjectTeleported(GameObject& /*obj*/) {}
};

class Engine {
 public:
  static Engine& Get();

  // Destroys every scene and kept object, forgets registered scenes, listeners and systems,
  // and resets the clocks. Tests call it between cases.
  void Reset();

  void Frame(double dt);
  void Step(int frames);           // frames at the fixed frame time
  void Advance(double seconds);    // frames until that much unscaled time has passed
  double frameTime = 1.0 / 60.0;   // fixed frame time of Step/Advance (--fps)
  // While this answers true, a Step/Advance frame lasts at least frameTime on the wall clock, so
  // a headless game cannot run ahead of what it waits for in real time (the network). Unset, as
  // in tests, frames run as fast as they can.
  std::function<bool()> paceWhile;
  // Game time the next frame's fixed steps start from: what the last frame left over. A recorded
  // run keeps it, so that its re-run takes the same steps in the same frames.
  double fixedRemainder() const;
  void SetFixedRemainder(double seconds);

  // Safe from a signal handler: Step and Advance stop at the next frame, and so does every loop
  // that checks interrupted() (the driver, the headless and windowed runs).
  void Interrupt() { interrupted_.store(true, std::memory_order_relaxed); }
  bool interrupted() const { return interrupted_.load(std::memory_order_relaxed); }

  void AddSystem(EngineSystem* system);
  void RemoveSystem(EngineSystem* system);

  // Delivered to every component of every loaded scene.
  void SendApplicationFocus(bool hasFocus);
  void SendApplicationPause(bool paused);
  void NotifyTeleported(GameObject& obj);

  void RequestQuit(int code = 0) { quitRequested_ = true; quitCode_ = code; }
  bool quitRequested() const { return quitRequested_; }
  int quitCode() const { return quitCode_; }

  // Loaded scenes, the active one first and the kept-objects scene last.
  std::vector<Scene*> LoadedScenes() const;
  // Every object of every loaded scene, pre-order, active or not.
  void ForEachObject(const std::function<void(GameObject&)>& fn) const;
  // Only the objects active in the hierarchy: a switched-off object's children are skipped.
  void ForEachActiveObject(const std::function<void(GameObject&)>& fn) const;

 private:
  friend class SceneManager;
  friend class GameObject;
  friend class Component;
  friend class Transform;
  friend struct WaitForSeconds;
  friend struct WaitForSecondsRealtime;
  friend struct WaitForNextFrame;
  friend struct WaitForEndOfFrame;
  friend struct WaitUntil;
  struct Impl;
  void PacedFrame();
  Engine();
  ~Engine();
  Impl* impl_;
  bool quitRequested_ = false;
  int quitCode_ = 0;
  std::atomic<bool> interrupted_{false};
};
