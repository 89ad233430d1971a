/*
 * Reads and drives a Bullet rigid body on behalf of a component. Each call looks the body up
 * afresh in the physics world and uses it only while the component is active and enabled. Without
 * a body, velocities are kept in pending fields and read back from there, the pose comes from the
 * transform, and forces and torques are dropped. Enabling and disabling add and remove the
 * component from the physics world.
 */
#include "platform/physics/rigidbody.h"

#include "platform/core/game_object.h"
#include "platform/physics/bullet_convert.h"
#include "platform/physics/physics_world.h"

namespace {
btRigidBody* Body(const Rigidbody* rb) { return PhysicsWorld::Get().BodyOf(rb); }
}  // namespace

void Rigidbody::OnEnable() { PhysicsWorld::Get().AddRigidbody(this); }
void Rigidbody::OnDisable() { PhysicsWorld::Get().RemoveRigidbody(this); }

Vector3 Rigidbody::velocity() const {
  btRigidBody* b = isActiveAndEnabled() ? Body(this) : nullptr;
  return b ? FromBt(b->getLinearVelocity()) : pendingVelocity_;
}

Vector3 Rigidbody::position() const {
  btRigidBody* b = isActiveAndEnabled() ? Body(this) : nullptr;
  return b ? FromBt(b->getWorldTransform().getOrigin()) : transform().position();
}

Quaternion Rigidbody::rotation() const {
  btRigidBody* b = isActiveAndEnabled() ? Body(this) : nullptr;
  return b ? FromBt(b->getWorldTransform().getRotation()) : transform().rotation();
}

void Rigidbody::SetVelocity(const Vector3& v) {
  btRigidBody* b = isActiveAndEnabled() ? Body(this) : nullptr;
  if (!b) { pendingVelocity_ = v; return; }
  // The factor scales each axis, so an axis with factor 0 gets no speed: (3, 4, 0) with factor (1,
  // 0, 1) becomes (3, 0, 0).
  b->setLinearVelocity(ToBt(v) * b->getLinearFactor());
  // Writing a velocity does not wake a Bullet body by itself. A zero velocity leaves a sleeping
  // one asleep.
  if (v != Vector3::zero()) b->activate(true);
}

Vector3 Rigidbody::angularVelocity() const {
  btRigidBody* b = isActiveAndEnabled() ? Body(this) : nullptr;
  return b ? FromBt(b->getAngularVelocity()) : pendingAngular_;
}

void Rigidbody::SetAngularVelocity(const Vector3& w) {
  btRigidBody* b = isActiveAndEnabled() ? Body(this) : nullptr;
  if (!b) { pendingAngular_ = w; return; }
  b->setAngularVelocity(ToBt(w) * b->getAngularFactor());
  if (w != Vector3::zero()) b->activate(true);
}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
  btRigidBody* b = isActiveAndEnabled() ? Body(this) : nullptr;
  if (!b || isKinematic) return;
  btVector3 f = ToBt(force);
  // Bullet keeps the inverse mass, and 0 there marks a body that forces cannot move, so m falls to
  // 0 instead of dividing by zero.
  float m = b->getInvMass() > 0 ? float(1.0 / b->getInvMass()) : 0.0f;
  switch (mode) {
    case ForceMode::Force: b->applyCentralForce(f); break;
    // Multiplying by the mass cancels Bullet's own division by it: at mass 2 an acceleration of 3
    // is applied as a force of 6.
    case ForceMode::Acceleration: b->applyCentralForce(f * m); break;
    case ForceMode::Impulse: b->applyCentralImpulse(f); break;
    case ForceMode::VelocityChange: b->applyCentralImpulse(f * m); break;
  }
  b->activate(true);
}

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
  btRigidBody* b = isActiveAndEnabled() ? Body(this) : nullptr;
  if (!b || isKinematic) return;
  if (mode == ForceMode::Impulse || mode == ForceMode::VelocityChange) b->applyTorqueImpulse(ToBt(torque));
  else b->applyTorque(ToBt(torque));
  b->activate(true);
}

void Rigidbody::AddForceAtPosition(const Vector3& force, const Vector3& worldPoint) {
  btRigidBody* b = isActiveAndEnabled() ? Body(this) : nullptr;
  if (!b || isKinematic) return;
  // Bullet wants the point as an offset from the centre of mass, in world axes; an off-centre
  // force also turns the body.
  b->applyForce(ToBt(force), ToBt(worldPoint) - b->getCenterOfMassPosition());
  b->activate(true);
}

bool Rigidbody::IsTouching() const { return isActiveAndEnabled() && PhysicsWorld::Get().Touching(this); }

bool Rigidbody::IsSleeping() const {
  btRigidBody* b = isActiveAndEnabled() ? Body(this) : nullptr;
  return b ? !b->isActive() : pendingSleep_;
}

void Rigidbody::Sleep() {
  pendingSleep_ = true;
  pendingVelocity_ = pendingAngular_ = Vector3::zero();
  if (btRigidBody* b = isActiveAndEnabled() ? Body(this) : nullptr; b && allowSleep) {
    pendingSleep_ = false;
    b->setLinearVelocity(btVector3(0, 0, 0));
    b->setAngularVelocity(btVector3(0, 0, 0));
    b->setActivationState(ISLAND_SLEEPING);
  }
}

void Rigidbody::WakeUp() {
  pendingSleep_ = false;
  if (btRigidBody* b = isActiveAndEnabled() ? Body(this) : nullptr) b->activate(true);
}
