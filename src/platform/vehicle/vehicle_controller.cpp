#include "platform/vehicle/vehicle_controller.h"

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/input.h"
#include "platform/physics/bullet_convert.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/ray_query.h"
#include "platform/physics/rigidbody.h"
#include "platform/replay/run_tap.h"
#include "platform/vehicle/vehicle_settings.h"

namespace {

// Wheel rays see solid things only (trigger zones have a group of their own) and never the
// vehicle's own chassis.
class WheelRaycaster : public btVehicleRaycaster {
 public:
  WheelRaycaster(btDynamicsWorld* world, const btCollisionObject* self) : world_(world), self_(self) {}
  // Null means nothing was hit, and `result` is then left untouched. SetBodyGrip reads the answer
  // the same way.
  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
    SolidRayCallback cb(from, to);
    cb.ignore = self_;
    cb.m_collisionFilterGroup = PhysicsGroup::Dynamic;
    cb.m_collisionFilterMask = PhysicsGroup::Solid;
    world_->rayTest(from, to, cb);
    if (!cb.hasHit()) return nullptr;
    result.m_hitPointInWorld = cb.m_hitPointWorld;
    result.m_hitNormalInWorld = cb.m_hitNormalWorld.normalized();
    result.m_distFraction = cb.m_closestHitFraction;
    return const_cast<btCollisionObject*>(cb.m_collisionObject);
  }

 private:
  btDynamicsWorld* world_;
  const btCollisionObject* self_;
};

}  // namespace

// The rig for one chassis, which it does not own. `vehicle` keeps a raw pointer to `raycaster`, so
// it is declared after it and destroyed before it.
struct VehicleController::Wheels {
  btRigidBody* chassis = nullptr;
  std::unique_ptr<WheelRaycaster> raycaster;
  std::unique_ptr<btRaycastVehicle> vehicle;
};

// Defined here because destroying the unique_ptr needs the complete Wheels type, which the header
// only declares.
VehicleController::VehicleController() = default;
VehicleController::~VehicleController() = default;

void VehicleController::OnEnable() {
  hook_ = PhysicsWorld::Get().AddPreStep([this](float dt) { PreStep(dt); });
}

void VehicleController::OnDisable() {
  PhysicsWorld::Get().RemovePreStep(hook_);
  hook_ = 0;
  wheels_.reset();
  updatedLastStep_ = false;
}

void VehicleController::SetCanControl(bool value) {
  if (canControl_ == value) return;
  canControl_ = value;
  if (auto* rb = GetComponent<Rigidbody>()) {
    // The driven vehicle must never fall asleep mid-run; a parked one should, to cost nothing.
    rb->allowSleep = !value;
    if (value) rb->WakeUp();
  }
  if (!value) throttleInput = brakeInput = steerInput = 0;
}

void VehicleController::StartEngine() { engineRunning_ = true; }
void VehicleController::KillEngine() { engineRunning_ = false; }

// Negative in reverse; sideways and vertical drift relative to the vehicle do not count.
float VehicleController::speed() const {
  auto* rb = GetComponent<Rigidbody>();
  if (!rb || !gameObject) return 0;
  return Vector3::Dot(rb->velocity(), gameObject->transform.forward());
}

int VehicleController::groundedWheels() const {
  if (!wheels_ || !wheels_->vehicle) return 0;
  int n = 0;
  for (int i = 0; i < wheels_->vehicle->getNumWheels(); ++i)
    if (wheels_->vehicle->getWheelInfo(i).m_raycastInfo.m_isInContact) ++n;
  return n;
}

// Bullet scales suspension stiffness by the chassis mass, so mass cancels out and each of the four
// wheels sags by g / (4 * stiffness). With the defaults that is 9.81 / 160 = 0.061 m, giving 0.4 +
// 0.289 - 0.35 = 0.339 m.
float VehicleController::RestHeight() const {
  float sag = 9.81f / (4.0f * std::max(1.0f, suspensionStiffness));
  return wheelRadius + std::max(0.0f, suspensionRestLength - sag) - suspensionRestLength;
}

void VehicleController::ReadPlayerInput() {
  float v = Input::GetAxis("Vertical");
  steerInput = Input::GetAxis("Horizontal");
  throttleInput = v;
  brakeInput = 0;
  pitchInput = v;
  rollInput = steerInput;
  // Pulling back brakes while rolling forward, and reverses once the vehicle has stopped.
  if (v < 0 && speed() > 1.0f) {
    throttleInput = 0;
    brakeInput = -v;
  }
  // Space is the brake, whichever way the vehicle rolls.
  if (Input::GetKey("Space")) {
    throttleInput = 0;
    brakeInput = 1;
  }
}

void VehicleController::PreStep(float dt) {
  // The body is looked up again only when the scene has changed since.
  if (bodyFoundIn_ != GameObject::SceneStamp()) {
    bodyFoundIn_ = GameObject::SceneStamp();
    body_ = GetComponent<Rigidbody>();
  }
  Rigidbody* rb = body_;
  btRigidBody* body = rb ? PhysicsWorld::Get().BodyOf(rb) : nullptr;
  updatedLastStep_ = false;
  if (!body) {
    wheels_.reset();
    return;
  }
  // A parked vehicle that has come to rest is out of the vehicle update: its wheel rays are the
  // most expensive thing in the scene, and it wakes when something touches it.
  if (!canControl_ && !body->isActive()) return;

  if (!wheels_ || wheels_->chassis != body) {
    wheels_ = std::make_unique<Wheels>();
    wheels_->chassis = body;
    ownFriction_ = float(body->getFriction());
    wheels_->raycaster = std::make_unique<WheelRaycaster>(PhysicsWorld::Get().dynamics(), body);
    btRaycastVehicle::btVehicleTuning tuning;
    wheels_->vehicle = std::make_unique<btRaycastVehicle>(tuning, body, wheels_->raycaster.get());
    wheels_->vehicle->setCoordinateSystem(0, 1, 2);  // x right, y up, z forward
    float mass = std::max(rb->mass, 1.0f);
    for (int i = 0; i < 4; ++i) {
      bool front = i < 2;
      float x = (i % 2 == 0 ? -1.0f : 1.0f) * trackWidth * 0.5f;
      float z = (front ? 1.0f : -1.0f) * wheelBase * 0.5f;
      btRaycastVehicle::btVehicleTuning t;
      t.m_suspensionStiffness = suspensionStiffness;
      t.m_suspensionCompression = dampingCompression;
      t.m_suspensionDamping = dampingRelaxation;
      t.m_frictionSlip = frictionSlip;
      t.m_maxSuspensionTravelCm = suspensionRestLength * 100.0f;
      t.m_maxSuspensionForce = mass * 100.0f;
      btWheelInfo& w = wheels_->vehicle->addWheel(btVector3(x, suspensionRestLength, z), btVector3(0, -1, 0),
                                                  btVector3(-1, 0, 0), suspensionRestLength, wheelRadius, t, front);
      w.m_rollInfluence = rollInfluence;
    }
  }
  btRaycastVehicle& car = *wheels_->vehicle;

  if (canControl_ && !externalInput) ReadPlayerInput();
  // A recorded run keeps what the controls asked for; its re-run asks the same.
  if (canControl_) RunTap::Vehicle(throttleInput, brakeInput, steerInput, pitchInput, rollInput);
  bool driving = canControl_ && engineRunning_;
  float v = speed();
  float throttle = driving ? Mathf::Clamp(throttleInput, -1.0f, 1.0f) : 0.0f;
  float limit = throttle >= 0 ? maxSpeed : maxReverseSpeed;
  float headroom = Mathf::Clamp01(1.0f - std::fabs(v) / std::max(1.0f, limit));
  // Up to its top speed the engine also makes up for the air drag, so a flat road reaches it.
  float held = std::min(std::fabs(v), limit);
  float force = throttle * (maxEngineForce * headroom + std::max(rb->mass, 1.0f) * drag * held * held);
  float brake = canControl_ ? Mathf::Clamp01(brakeInput) : 1.0f;

  float speedShare = Mathf::Clamp01(std::fabs(v) / std::max(1.0f, maxSpeed));
  float targetSteer = (canControl_ ? Mathf::Clamp(steerInput, -1.0f, 1.0f) : 0.0f) * maxSteerAngle *
                      (1.0f - 0.75f * speedShare) * Mathf::Deg2Rad;
  // Braking, the front tyres' grip goes on stopping: the turn they can still pull shrinks from
  // what the tyres hold free rolling to `lockedSteerGrip` at full brake.
  if (brake > 0 && std::fabs(v) > 1.0f && groundedWheels() > 0) {
    float turnGrip = Mathf::Lerp(frictionSlip * 9.81f, lockedSteerGrip, brake);
    float limit = std::atan(wheelBase * turnGrip / (v * v));
    targetSteer = Mathf::Clamp(targetSteer, -limit, limit);
  }
  steering_ = Mathf::MoveTowards(steering_, targetSteer, steerSpeed * dt);
  for (int i = 0; i < 4; ++i) {
    car.applyEngineForce(force * 0.25f, i);
    car.setSteeringValue(i < 2 ? steering_ : 0.0f, i);
  }
  SetBrakes(brake, std::max(rb->mass, 1.0f), dt);
  car.updateVehicle(dt);
  updatedLastStep_ = true;

  int grounded = groundedWheels();
  btVector3 vel = body->getLinearVelocity();
  float mass = std::max(rb->mass, 1.0f);
  if (grounded > 0) {
    btVector3 down = -body->getWorldTransform().getBasis().getColumn(1);
    body->applyCentralForce(down * (mass * downforce * float(vel.length2())));
    if (canControl_ && brake > 0) SteadyUnderBraking(*rb, brake, v, dt);
  } else if (canControl_) {
    KeepUpright(*rb, dt);
  }
  body->applyCentralForce(-vel * btScalar(mass * drag * float(vel.length())));
  SetBodyGrip(*body);
  if (canControl_) ResetIfOverturned(dt);
  if (canControl_ && !wheelModels.empty()) MoveWheelModels();
}

void VehicleController::SetBrakes(float brake, float mass, float dt) {
  btRaycastVehicle& car = *wheels_->vehicle;
  // The wheels' brakes take at most this much momentum off the vehicle per step, between them.
  float perStep = mass * brakeDeceleration * dt;
  float balance = Mathf::Clamp01(brakeBalance);
  for (int i = 0; i < car.getNumWheels(); ++i) {
    bool front = i < 2;
    float share = 0.5f * (front ? balance : 1.0f - balance);
    float impulse = brake * perStep * share;
    if (!front) {
      // What the tyre can hold with the load it carried at the last step (the car's nose dips
      // under braking and the rear goes light).
      const btWheelInfo& w = car.getWheelInfo(i);
      float hold = float(w.m_wheelsSuspensionForce) * dt * frictionSlip;
      if (w.m_raycastInfo.m_isInContact) impulse = std::min(impulse, rearBrakeGrip * hold);
    }
    car.setBrake(impulse, i);
  }
}

void VehicleController::SteadyUnderBraking(Rigidbody& rb, float brake, float v, float dt) {
  Vector3 up = gameObject->transform.up();
  Vector3 w = rb.angularVelocity();
  float yaw = Vector3::Dot(w, up);
  // The yaw rate the steered front wheels ask for at this speed.
  float asked = v * std::tan(steering_) / std::max(0.5f, wheelBase);
  float excess = yaw - asked;
  if (asked != 0 && excess * asked < 0) excess = 0;  // turning less than asked is understeer, not a spin
  float take = Mathf::Clamp01(brakeYawDamping * brake * dt);
  rb.SetAngularVelocity(w - up * (excess * take));
}

float VehicleController::Sliding() const {
  if (!canControl_ || groundedWheels() == 0) return 0;
  float share = Mathf::Clamp01(std::fabs(speed()) / std::max(1.0f, maxSpeed));
  return Mathf::Clamp01((std::fabs(steerInput) * share - 0.3f) * 2 + Mathf::Clamp01(brakeInput) * share * 0.5f);
}

// Splits the spin into yaw, which is kept, and tilt, which is damped and steered towards upright.
// Writing the angular velocity directly makes the response independent of mass and inertia.
void VehicleController::KeepUpright(Rigidbody& rb, float dt) {
  Vector3 up = gameObject->transform.up();
  // The axis that turns the vehicle's up towards the world's. Its length is the sine of the angle
  // between them, so the pull is strongest on its side and vanishes when exactly upside down.
  Vector3 axis = Vector3::Cross(up, Vector3::up());
  Vector3 w = rb.angularVelocity();
  Vector3 yaw = Vector3::up() * Vector3::Dot(w, Vector3::up());
  Vector3 tilt = w - yaw;
  // The floor at zero keeps a step longer than half a second from reversing the spin.
  tilt = tilt * std::max(0.0f, 1.0f - 2.0f * dt) + axis * (airUpright * dt);
  // The player's pitch and roll in the air: a nudge, not a stunt plane.
  Transform& t = gameObject->transform;
  tilt += t.right() * (Mathf::Clamp(pitchInput, -1.0f, 1.0f) * airControl * dt) +
          t.forward() * (-Mathf::Clamp(rollInput, -1.0f, 1.0f) * airControl * dt);
  rb.SetAngularVelocity(tilt + yaw);
}

void VehicleController::SetBodyGrip(btRigidBody& body) {
  if (!canControl_) {
    body.setFriction(ownFriction_);
    return;
  }
  // The ground below, seen as the wheels see it: what the body would meet.
  btVector3 from = body.getWorldTransform().getOrigin(), to = from - btVector3(0, 8, 0);
  btVehicleRaycaster::btVehicleRaycasterResult ground;
  bool hit = wheels_->raycaster->castRay(from, to, ground) != nullptr;
  btVector3 up = body.getWorldTransform().getBasis().getColumn(1);
  float cosDigIn = std::cos(digInAngle * Mathf::Deg2Rad);
  bool steep = hit && up.dot(ground.m_hitNormalInWorld) < cosDigIn;
  // Riding a road that is itself steep (up a wall, round a loop), the body scrapes along it as
  // on the flat: the road right under the wheels faces the way the vehicle does.
  if (steep) {
    btVehicleRaycaster::btVehicleRaycasterResult road;
    if (wheels_->raycaster->castRay(from, from - up * 2.0f, road) && up.dot(road.m_hitNormalInWorld) >= cosDigIn) steep = false;
  }
  body.setFriction(steep ? bodyFriction : ownFriction_);
}

void VehicleController::ResetIfOverturned(float dt) {
  VehicleSettings& settings = VehicleSettings::Get();
  // A dot product below 0.3 means tilted more than about 72 degrees. One step that is upright or
  // faster than 2 m/s restarts the count.
  bool overturned = Vector3::Dot(gameObject->transform.up(), Vector3::up()) < 0.3f && std::fabs(speed()) < 2.0f;
  overturnedTime_ = overturned ? overturnedTime_ + dt : 0.0f;
  if (!settings.autoReset || overturnedTime_ < settings.autoResetDelay) return;
  overturnedTime_ = 0;
  Transform& t = gameObject->transform;
  // Lifted before being turned upright, to give the wheels room above the ground; only the heading
  // is kept.
  t.SetPosition(t.position() + Vector3(0, 1.5f, 0));
  t.SetRotation(Quaternion::Euler(0, t.eulerAngles().y, 0));
  Engine::Get().NotifyTeleported(*gameObject);
}

void VehicleController::MoveWheelModels() {
  btRaycastVehicle& car = *wheels_->vehicle;
  // Stops at the shorter of the two lists, so fewer than four models is fine, and empty slots are
  // skipped.
  for (int i = 0; i < car.getNumWheels() && i < int(wheelModels.size()); ++i) {
    GameObject* model = wheelModels[i].get();
    if (!model) continue;
    const btWheelInfo& w = car.getWheelInfo(i);
    const btVector3& c = w.m_chassisConnectionPointCS;
    // Local to the parent, so the models should hang directly under the vehicle. The mount height
    // less the current suspension length is the wheel centre.
    model->transform.localPosition = {float(c.x()), float(c.y() - w.m_raycastInfo.m_suspensionLength), float(c.z())};
    model->transform.localRotation =
        Quaternion::Euler(float(w.m_rotation) * Mathf::Rad2Deg, float(w.m_steering) * Mathf::Rad2Deg, 0);
  }
}
