#pragma once
// The Bullet world behind Rigidbody and the colliders, hooked into the frame as an engine
// system: every 0.02 s fixed step it pushes moved transforms into the simulation, steps once,
// writes the moving bodies back to their objects and delivers trigger and collision events.
// Platform-internal: game code talks to Rigidbody, the colliders and Physics.
#include <functional>
#include <memory>

#include "platform/core/engine.h"
#include "platform/core/math.h"

class btDiscreteDynamicsWorld;
class btRigidBody;
class Collider;
class GameObject;
class Rigidbody;
struct RaycastHit;

// Broad-phase groups: triggers sit apart so wheel rays and scripts' rays pass through them.
namespace PhysicsGroup {
inline constexpr int Dynamic = 1;
inline constexpr int Static = 2;
inline constexpr int Kinematic = 4;
inline constexpr int Trigger = 8;
inline constexpr int Solid = Dynamic | Static | Kinematic;
}  // namespace PhysicsGroup

class PhysicsWorld : public EngineSystem {
 public:
  static PhysicsWorld& Get();

  void BeginFrame() override;
  void FixedStep(float dt) override;
  void OnObjectDestroyed(GameObject& obj) override;
  void OnObjectTeleported(GameObject& obj) override;

  // Component hooks.
  // Makes the Bullet world afresh with the bodies it holds, so that what follows steps the same
  // as in any other process that did the same from here (a recorded run and its re-run).
  void Restart();

  void AddCollider(Collider* c);
  void RemoveCollider(Collider* c);
  void RefreshCollider(Collider* c);
  void AddRigidbody(Rigidbody* rb);
  void RemoveRigidbody(Rigidbody* rb);
  Rigidbody* AttachedRigidbody(const Collider* c) const;
  // Whether one of the body's colliders touched something solid (not a trigger) at the last step.
  bool Touching(const Rigidbody* rb) const;

  // The simulation body of an enabled Rigidbody (pending changes are built first), or null.
  btRigidBody* BodyOf(const Rigidbody* rb);
  btDiscreteDynamicsWorld* dynamics();
  // Applies pending colliders and bodies and the transforms scripts changed since the last step.
  void Sync();

  bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, bool hitTriggers, RaycastHit& hit);
  // The static-only queries bring the world up to date first (Sync), unless `synced`: a caller
  // that asks several in a row with nothing moved in between syncs once and passes true.
  bool SphereCastStatic(const Vector3& origin, float radius, const Vector3& direction, float maxDistance, RaycastHit& hit,
                        bool synced = false);
  bool CheckSphereStatic(const Vector3& position, float radius, bool synced = false);

  int bodyCount() const;
  int activeBodyCount() const;

  // Runs before every simulation step, after the transforms were pushed (vehicles apply their
  // wheel forces here). Answers an id for RemovePreStep.
  int AddPreStep(std::function<void(float)> fn);
  void RemovePreStep(int id);

 private:
  PhysicsWorld();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
