#include "platform/vehicle/vehicle_camera.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/physics/bullet_convert.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/ray_query.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/vehicle/vehicle_controller.h"

namespace {

// How far the view keeps from a solid surface: well beyond the camera's near plane.
constexpr float kClearance = 0.4f;

// Touches any solid shape but the followed vehicle's own.
struct OverlapCallback : btCollisionWorld::ContactResultCallback {
  const btCollisionObject* ignore = nullptr;
  bool touched = false;
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return proxy->m_clientObject != ignore && ContactResultCallback::needsCollision(proxy);
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int, const btCollisionObjectWrapper*, int,
                           int) override {
    if (cp.getDistance() < 0) touched = true;
    return 0;
  }
};

// Whether `point` lies inside a solid shape (the followed vehicle aside).
bool InsideSolid(const Vector3& point, const btCollisionObject* vehicle) {
  btDiscreteDynamicsWorld* world = PhysicsWorld::Get().dynamics();
  btSphereShape ball(0.05f);
  btCollisionObject probe;
  probe.setCollisionShape(&ball);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(point)));
  OverlapCallback cb;
  cb.ignore = vehicle;
  cb.m_collisionFilterGroup = PhysicsGroup::Dynamic;
  cb.m_collisionFilterMask = PhysicsGroup::Solid;
  world->contactTest(&probe, cb);
  return cb.touched;
}

// `to`, or, when a solid shape (the followed vehicle aside) stands between `from` and it or
// reaches within the clearance of it, the point that far short of that shape's near surface.
Vector3 ClearOfSolids(const Vector3& from, const Vector3& to, const btCollisionObject* vehicle) {
  Vector3 line = to - from;
  float reach = line.magnitude();
  if (reach < 1e-3f) return to;
  Vector3 dir = line / reach;
  btVector3 a = ToBt(from), b = ToBt(to + dir * kClearance);
  SolidRayCallback cb(a, b);
  cb.ignore = vehicle;
  cb.m_collisionFilterGroup = PhysicsGroup::Solid;
  cb.m_collisionFilterMask = PhysicsGroup::Solid;
  PhysicsWorld::Get().dynamics()->rayTest(a, b, cb);
  if (!cb.hasHit()) return to;
  float surface = float(cb.m_closestHitFraction) * (reach + kClearance);
  return from + dir * std::clamp(surface - kClearance, 0.0f, reach);
}

}  // namespace

void VehicleCamera::SetTarget(VehicleController* vehicle) {
  playerCar = vehicle;
  heading_ = Vector3::zero();
  snap_ = true;
  rise_ = 0;
  LateUpdate();  // the first frame already looks at the new vehicle
}

void VehicleCamera::ChangeCamera(VehicleCameraMode mode) { cameraMode = mode; }

void VehicleCamera::LateUpdate() {
  VehicleController* car = playerCar.get();
  Camera* cam = gameObject->GetComponent<Camera>();
  if (cam) cam->speedLines = 0;  // the chase view alone shows the speed streaks
  if (!car || !car->gameObject) return;
  Transform& target = car->gameObject->transform;
  Transform& self = transform();
  Vector3 forward = target.forward();
  if (cameraMode == VehicleCameraMode::Wheel) {
    self.SetPosition(target.TransformPoint({-1.1f, 0.3f, 1.0f}));
    self.SetRotation(target.rotation());
    return;
  }
  Vector3 flat = Vector3(forward.x, 0, forward.z).normalized();
  if (flat == Vector3::zero()) flat = heading_ == Vector3::zero() ? Vector3::forward() : heading_;
  if (heading_ == Vector3::zero()) heading_ = flat;
  float t = 1.0f - std::exp(-followRate * Time::deltaTime);
  heading_ = Vector3::Lerp(heading_, flat, t).normalized();
  if (heading_ == Vector3::zero()) heading_ = flat;
  Vector3 pivot = target.position();
  float share = Mathf::Clamp01(std::fabs(car->speed()) / std::max(1.0f, car->maxSpeed));
  bool flying = car->groundedWheels() == 0 && car->canControl();
  rise_ = Mathf::MoveTowards(rise_, flying ? 1.0f : 0.0f, Time::deltaTime * (flying ? 0.8f : 1.5f));
  float up = height + flightRise * rise_, back = distance + flightRise * 0.6f * rise_;
  Vector3 wanted = pivot - heading_ * back + Vector3::up() * up;

  // Keep out of solid shapes: if the ramp stands between the car and the view, or the view would
  // sit inside a pillar, a wall or the deck, come in front of it, seen from just above the car
  // (or from the car itself when that point is buried, upside down under a deck).
  PhysicsWorld::Get().Sync();
  auto* rb = car->GetComponent<Rigidbody>();
  const btCollisionObject* body = rb ? PhysicsWorld::Get().BodyOf(rb) : nullptr;
  Vector3 eye = pivot + Vector3::up() * 1.2f;
  if (InsideSolid(eye, body)) eye = pivot;
  wanted = ClearOfSolids(eye, wanted, body);

  float k = snap_ ? 1.0f : 1.0f - std::exp(-10.0f * Time::deltaTime);
  smoothed_ = snap_ ? wanted : Vector3::Lerp(smoothed_, wanted, k);
  snap_ = false;
  // Lagging behind in a turn the view may swing through a pillar: it never ends inside one.
  smoothed_ = ClearOfSolids(eye, smoothed_, body);
  self.SetPosition(smoothed_);
  Vector3 ahead = flat * (std::fabs(car->speed()) * lookAhead);
  self.LookAt(pivot + Vector3::up() * (1.0f - rise_ * 1.5f) + ahead);
  if (cam) {
    cam->fieldOfView = baseFieldOfView + speedFieldOfView * share * share;
    cam->speedLines = SpeedLineStrength(share);
  }
}

float VehicleCamera::SpeedLineStrength(float speedShare) const {
  float room = std::max(0.01f, 1.0f - speedLinesFrom);
  return Mathf::Clamp01((speedShare - speedLinesFrom) / room);
}

VehicleCamera* VehicleCamera::FindFirst() {
  VehicleCamera* found = nullptr;
  Engine::Get().ForEachObject([&](GameObject& g) {
    if (!found && !g.IsBeingDestroyed())
      if (auto* c = g.GetComponent<VehicleCamera>()) found = c;
  });
  return found;
}
