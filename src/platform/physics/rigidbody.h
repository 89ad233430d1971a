#pragma once
// A body moved by the physics world. Its colliders are those on its object and on child objects
// that have no body of their own. Settings written to the fields take effect at the next step;
// velocities go straight to the simulation.
#include "platform/core/component.h"
#include "platform/core/math.h"

enum class RigidbodyConstraints : int {
  None = 0,
  FreezePositionX = 2,
  FreezePositionY = 4,
  FreezePositionZ = 8,
  FreezePosition = 14,
  FreezeRotationX = 16,
  FreezeRotationY = 32,
  FreezeRotationZ = 64,
  FreezeRotation = 112,
  FreezeAll = 126,
};
inline RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<int>(a) | static_cast<int>(b));
}
inline bool HasFlag(RigidbodyConstraints set, RigidbodyConstraints flag) {
  return (static_cast<int>(set) & static_cast<int>(flag)) == static_cast<int>(flag);
}

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

class Rigidbody : public Component {
 public:
  float mass = 1.0f;
  float drag = 0.0f;          // fraction of the speed lost per second, roughly
  float angularDrag = 0.05f;
  bool useGravity = true;
  bool isKinematic = false;   // moved by its transform only, pushes dynamic bodies aside
  bool allowSleep = true;     // the driven vehicle keeps this off so it never freezes mid-run
  bool interpolate = false;   // show the pose between physics steps on frames that fall between them
  RigidbodyConstraints constraints = RigidbodyConstraints::None;

  Vector3 velocity() const;
  // The pose the simulation has at its last step. The object's transform may show an in-between
  // pose on frames that fall between steps (`interpolate`): a script that steers the body by
  // where it is reads this, so its choices depend on the steps alone, not on the frame rate.
  Vector3 position() const;
  Quaternion rotation() const;
  void SetVelocity(const Vector3& v);
  Vector3 angularVelocity() const;  // radians per second
  void SetAngularVelocity(const Vector3& w);
  void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
  void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(const Vector3& force, const Vector3& worldPoint);

  // One of its colliders touched something solid (a trigger zone does not count) at the last step.
  bool IsTouching() const;

  bool IsSleeping() const;
  void Sleep();   // rests until something touches it or a script moves it
  void WakeUp();

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  Vector3 pendingVelocity_, pendingAngular_;
  bool pendingSleep_ = false;
};
