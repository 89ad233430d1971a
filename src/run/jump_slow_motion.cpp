/*
 * Watches the driven vehicle's jumps and turns a long one into a slowed, separately filmed moment.
 * FixedUpdate counts airtime, predicts the landing and calls Begin, which places the camera around
 * landing_, so that point must be set first. Update eases the clock and LateUpdate aims the flight
 * camera. Both read inMoment_, so End just clears flags and the effects unwind on later frames.
 */
#include "run/jump_slow_motion.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/time.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/storage/prefs.h"
#include "platform/vehicle/vehicle_camera.h"
#include "platform/vehicle/vehicle_controller.h"
#include "run/cameras/camera_shake.h"

namespace {
constexpr float kPathStep = 0.05f;   // seconds between the points of the thrown path
constexpr float kPathRadius = 0.4f;  // the path is swept with a ball this big
constexpr int kOverDepth = 3;        // over the vehicle camera (1) and the player's other views (2)

// A horizontal length under about 0.001 comes back as zero, so callers can test for that and
// choose another heading.
Vector3 Flat(const Vector3& v) {
  Vector3 f{v.x, 0, v.z};
  return f.sqrMagnitude() > 1e-6f ? f.normalized() : Vector3::zero();
}
}  // namespace

bool JumpSlowMotion::Enabled() { return Prefs::GetInt(kPrefKey, 1) != 0; }
void JumpSlowMotion::SetEnabled(bool on) { Prefs::SetInt(kPrefKey, on ? 1 : 0); }

void JumpSlowMotion::Awake() { inst = this; }

bool JumpSlowMotion::PredictLanding(const Vector3& from, const Vector3& velocity, Vector3& landing) const {
  Vector3 p = from, v = velocity;
  // Nothing moves between the casts of one path: the world is brought up to date once.
  PhysicsWorld& world = PhysicsWorld::Get();
  world.Sync();
  for (float t = 0; t < lead; t += kPathStep) {
    // The half-step gravity term keeps the points on the true parabola: with gravity at -10, the
    // first 0.05 s adds a drop of 0.0125. Speed is updated after the cast, so this uses the speed
    // at the start of the step.
    Vector3 next = p + v * kPathStep + Physics::gravity * (0.5f * kPathStep * kPathStep);
    Vector3 way = next - p;
    float length = way.magnitude();
    RaycastHit hit;
    if (length > 1e-4f && world.SphereCastStatic(p, kPathRadius, way / length, length, hit, true)) {
      landing = hit.point;
      return true;
    }
    p = next;
    v += Physics::gravity * kPathStep;
  }
  return false;
}

void JumpSlowMotion::FixedUpdate() {
  VehicleController* car = vehicleCamera ? vehicleCamera->playerCar.get() : nullptr;
  // Airtime gathered by the former vehicle must not count towards a jump of the new one.
  if (car != car_) {
    car_ = car;
    body_ = car ? car->gameObject->GetComponent<Rigidbody>() : nullptr;
    flight_ = 0;
    seenThisJump_ = false;
  }
  if (!car_ || !body_ || !car_->canControl()) {
    if (inMoment_) End();
    flight_ = 0;
    return;
  }
  const float dt = Time::fixedDeltaTime;
  if (car_->groundedWheels() == 0) {
    flight_ += dt;
    Vector3 landing;
    // The costly casts come last, so they wait for a long flight and stop once a landing is found.
    // With the defaults, a 3 s jump triggers about 2.2 s in, a 2.4 s jump at 2 s, and a 1.9 s jump
    // not at all.
    if (!seenThisJump_ && flight_ >= minFlight && PredictLanding(body_->position(), body_->velocity(), landing)) {
      seenThisJump_ = true;
      ++longJumps;
      landing_ = landing;
      if (Enabled()) Begin();
    }
  } else {
    // One wheel down is touchdown. landed_ stays set through a bounce, so the countdown below
    // isn't restarted.
    if (inMoment_ && !landed_) landed_ = true, sinceLanding_ = 0;
    flight_ = 0;
    seenThisJump_ = false;
  }
  if (inMoment_ && landed_) {
    sinceLanding_ += dt;
    if (sinceLanding_ >= afterLanding) End();
  }
}

void JumpSlowMotion::Begin() {
  inMoment_ = true;
  landed_ = false;
  wall_ = 0;
  ++moments;
  PlaceCamera();
  Log::Info("Slow motion: a long jump, landing at " + std::to_string(int(landing_.x)) + " " + std::to_string(int(landing_.y)) +
            " " + std::to_string(int(landing_.z)));
}

void JumpSlowMotion::End() {
  inMoment_ = false;
  landed_ = false;
}

// Beside the landing place and a little past it, high enough to see onto the road, looking back
// at the vehicle coming down; on whichever side has a clear view of the landing.
void JumpSlowMotion::PlaceCamera() {
  Vector3 velocity = body_ ? body_->velocity() : Vector3::zero();
  Vector3 way = Flat(velocity);
  if (way == Vector3::zero()) way = Flat(car_ ? car_->transform().forward() : Vector3::forward());
  if (way == Vector3::zero()) way = Vector3::forward();
  Vector3 side = Vector3::Cross(Vector3::up(), way).normalized();
  // At 40 m/s d is 18: the camera goes 18 to the side, 6.3 past the landing and 7 above it. The
  // limits apply below about 22 and above about 62 m/s.
  float d = Mathf::Clamp(velocity.magnitude() * 0.45f, 10.0f, 28.0f);
  cameraAt_ = landing_ + Vector3::up() * (d * 0.8f);  // straight over it, when neither side sees it
  for (float sign : {1.0f, -1.0f}) {
    Vector3 at = landing_ + side * (sign * d) + way * (d * 0.35f) + Vector3::up() * (2.5f + d * 0.25f);
    if (Physics::CheckSphereStatic(at, 0.5f)) continue;
    Vector3 toLanding = landing_ + Vector3::up() - at;
    float reach = toLanding.magnitude();
    RaycastHit hit;
    // The sweep aims one unit above the landing and stops one unit short, so the road being landed
    // on doesn't count as an obstacle.
    if (reach > 1 && Physics::SphereCastStatic(at, 0.2f, toLanding / reach, hit, reach - 1.0f)) continue;
    cameraAt_ = at;
    break;
  }
  if (Camera* cam = flightCamera.get()) {
    if (Camera* rig = vehicleCamera ? vehicleCamera->gameObject->GetComponent<Camera>() : nullptr) {
      cam->farClipPlane = rig->farClipPlane;
      cam->nearClipPlane = rig->nearClipPlane;
      cam->backgroundColor = rig->backgroundColor;
    }
    cam->depth = kOverDepth;
    cam->speedLines = 0;
  }
}

void JumpSlowMotion::Update() {
  if (inMoment_) {
    wall_ += Time::unscaledDeltaTime;
    if (wall_ >= mostWall) End();
  }
  // A paused game stays paused: the pace is taken up again when it resumes.
  if (Time::timeScale == 0) return;
  float target = inMoment_ ? slowScale : 1.0f;
  // The defaults give 0.7 / 0.3, about 2.33 per wall second. With scaled time, the easing would
  // slow down along with the clock it changes.
  float rate = (1.0f - slowScale) / std::max(0.01f, easeTime);
  scale_ = Mathf::MoveTowards(scale_, target, rate * Time::unscaledDeltaTime);
  // The clock is written while below full pace and put back once; after that, a time scale set
  // elsewhere is left alone.
  if (scale_ < 1.0f) {
    Time::timeScale = scale_;
    owns_ = true;
  } else if (owns_) {
    Time::timeScale = 1;
    owns_ = false;
  }
}

void JumpSlowMotion::LateUpdate() {
  Camera* cam = flightCamera.get();
  if (!cam) return;
  bool show = inMoment_ && car_;
  if (cam->enabled() != show) cam->SetEnabled(show);
  if (!show) return;
  Transform& self = cam->transform();
  Vector3 carAt = car_->transform().position();
  self.SetPosition(cameraAt_ + (shake ? shake->Offset() : Vector3::zero()));
  // The vehicle and the place it lands both in the picture, the vehicle nearer the middle.
  self.LookAt(Vector3::Lerp(carAt, landing_, 0.35f));
  Vector3 toCar = (carAt - cameraAt_).normalized(), toLanding = (landing_ - cameraAt_).normalized();
  // Rounding can push the dot product just past 1, where acos gives NaN. A 20 degree gap makes the
  // view 57 degrees wide; gaps under about 3 or over about 34 reach the limits.
  float apart = std::acos(Mathf::Clamp(Vector3::Dot(toCar, toLanding), -1.0f, 1.0f)) * Mathf::Rad2Deg;
  cam->fieldOfView = Mathf::Clamp(apart * 1.6f + 25.0f, 30.0f, 80.0f);
}

// No later Update will ease the clock back, so full pace returns at once, unless the game is
// paused.
void JumpSlowMotion::OnDisable() {
  End();
  if (flightCamera && flightCamera->enabled()) flightCamera->SetEnabled(false);
  if (owns_ && Time::timeScale != 0) Time::timeScale = 1;
  owns_ = false;
  scale_ = 1;
}

static const bool registered = [] {
  Registry::Class<JumpSlowMotion>("JumpSlowMotion")
      .Static("inst", &JumpSlowMotion::inst)
      .Field("minFlight", &JumpSlowMotion::minFlight)
      .Field("slowScale", &JumpSlowMotion::slowScale)
      .Field("longJumps", &JumpSlowMotion::longJumps)
      .Field("moments", &JumpSlowMotion::moments)
      .Op("active", &JumpSlowMotion::active)
      .StaticOp("Enabled", &JumpSlowMotion::Enabled)
      .StaticOp("SetEnabled", &JumpSlowMotion::SetEnabled);
  return true;
}();
