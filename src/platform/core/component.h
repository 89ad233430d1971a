#pragma once
// Base of every scene script. The engine calls, for active objects only:
//   Awake      once, when the object is created in an active hierarchy (or first activated)
//   OnEnable   after Awake and whenever the component or its object becomes active again
//   Start      once, before the component's first FixedUpdate/Update
//   FixedUpdate every 0.02 s physics step, Update every frame, LateUpdate after all Updates
//   OnDisable / OnDestroy when deactivated / destroyed (destruction happens at the end of the frame)
#include <functional>
#include <optional>
#include <string>

#include "platform/core/object.h"
#include "platform/core/routine.h"

class GameObject;
class Transform;
class Collider;
struct Collision;

class Component : public Object {
 public:
  Component() = default;
  ~Component() override = default;

  GameObject* gameObject = nullptr;
  Transform& transform() const;

  // Behaviour switch: a disabled component gets no Update calls but keeps its timed calls.
  bool enabled() const { return enabled_; }
  void SetEnabled(bool value);
  bool isActiveAndEnabled() const;

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  // A class without its own FixedUpdate, Update or LateUpdate reaches these: the engine then
  // stops calling that step for the component.
  virtual void FixedUpdate() { idleSteps_ |= kIdleFixedUpdate; }
  virtual void Update() { idleSteps_ |= kIdleUpdate; }
  virtual void LateUpdate() { idleSteps_ |= kIdleLateUpdate; }
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnTriggerExit(Collider& /*other*/) {}
  virtual void OnCollisionEnter(const Collision& /*collision*/) {}
  virtual void OnApplicationFocus(bool /*hasFocus*/) {}
  virtual void OnApplicationPause(bool /*paused*/) {}

  // Named timed calls on the scaled clock. Without a function, the operation registered under
  // `name` for this class is called (see Registry).
  void Invoke(const std::string& name, float seconds);
  void Invoke(const std::string& name, float seconds, std::function<void()> fn);
  void InvokeRepeating(const std::string& name, float delay, float rate);
  void InvokeRepeating(const std::string& name, float delay, float rate, std::function<void()> fn);
  void CancelInvoke(const std::string& name);
  void CancelInvoke();
  bool IsInvoking(const std::string& name) const;
  bool IsInvoking() const;

  RoutineId StartCoroutine(Routine routine);
  void StopCoroutine(RoutineId id);
  void StopAllCoroutines();

  template <class T> T* GetComponent() const;

  const std::string& name() const;
  // The text a component shows on screen, if it shows one (labels, 3D texts).
  virtual std::optional<std::string> DisplayedText() const { return std::nullopt; }

 private:
  friend class GameObject;
  friend class Engine;
  bool enabled_ = true;
  bool awoken_ = false;
  bool enabledState_ = false;  // OnEnable delivered and not yet matched by OnDisable
  bool started_ = false;
  bool destroyRequested_ = false;
  unsigned long long attachOrder_ = 0;  // place among every component ever added
  static constexpr unsigned char kIdleFixedUpdate = 1, kIdleUpdate = 2, kIdleLateUpdate = 4;
  unsigned char idleSteps_ = 0;
  unsigned char listedSteps_ = 0;  // the engine's step lists it is in (same bits as idleSteps_)
};
