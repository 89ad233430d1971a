#include "platform/vehicle/vehicle_camera.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/vehicle/road_guide.h"
#include "platform/vehicle/vehicle_controller.h"

namespace {

// The ball the view keeps clear of solid shapes: wider than the corners of the near plane at the
// widest field of view, so no wall or deck ever cuts through the picture.
constexpr float kViewRadius = 0.6f;
// How far short of a shape in the way the view stops, beyond that ball.
constexpr float kMargin = 0.1f;
// The least height of the view over the road under it, and how far above its place it looks for
// that road (a road higher still is a deck overhead, not the road it rides over).
constexpr float kAboveRoad = 1.5f;
constexpr float kRoadSearch = 6.0f;
// Where the view looks from when it tests the way to its place: just above the car.
constexpr float kEyeHeight = 1.2f;
// A vehicle that moved this much further than its speed explains in one frame was put somewhere
// else (a continue, a respawn), and a view this far from its place has lost it: either way the
// view takes its place at once instead of swooping through the scenery.
constexpr float kJump = 4.0f;
constexpr float kLost = 25.0f;
// The point the view looks towards lies this far ahead, whatever the speed, and the road counts
// only within this reach of the car.
constexpr float kNearestAhead = 8.0f, kFurthestAhead = 40.0f, kRoadReach = 25.0f;
// The aim never strays further than this from the car, which stays well inside the picture.
constexpr float kMostLead = 20.0f;
// The steepest slope the view sits back along.
constexpr float kMostSlope = 35.0f;

Vector3 Flat(const Vector3& v) { return Vector3(v.x, 0, v.z).normalized(); }

float Degrees(const Vector3& a, const Vector3& b) {
  return std::acos(Mathf::Clamp(Vector3::Dot(a, b), -1.0f, 1.0f)) * Mathf::Rad2Deg;
}

Vector3 VelocityOf(const VehicleController& car) {
  auto* rb = car.GetComponent<Rigidbody>();
  return rb ? rb->velocity() : Vector3::zero();
}

// The view's tests of the scenery run back to back with nothing moved in between: the world is
// brought up to date once, before the first (see Chase).
// `place`, lifted to stand at least kAboveRoad over the road under it.
Vector3 OverRoad(Vector3 place) {
  RaycastHit ground;
  Vector3 top = place + Vector3::up() * kRoadSearch;
  if (PhysicsWorld::Get().SphereCastStatic(top, 0, Vector3::down(), kRoadSearch + kAboveRoad, ground, true))
    place.y = std::max(place.y, ground.point.y + kAboveRoad);
  return place;
}

// How far from `eye` towards `place` the view may go before a solid shape is in its way.
float Room(const Vector3& eye, const Vector3& place) {
  Vector3 line = place - eye;
  float reach = line.magnitude();
  if (reach < 1e-3f) return reach;
  RaycastHit hit;
  if (!PhysicsWorld::Get().SphereCastStatic(eye, kViewRadius, line / reach, reach + kMargin, hit, true)) return reach;
  return Mathf::Clamp(hit.distance - kMargin, 0.0f, reach);
}

}  // namespace

void VehicleCamera::SetTarget(VehicleController* vehicle) {
  playerCar = vehicle;
  heading_ = Vector3::zero();
  snap_ = true;
  followed_ = false;
  rise_ = 0;
  LateUpdate();  // the first frame already looks at the new vehicle
}

void VehicleCamera::ChangeCamera(VehicleCameraMode mode) {
  // Back from the other view, the chase view is where it belongs from its first frame.
  if (mode != cameraMode) snap_ = true;
  cameraMode = mode;
}

void VehicleCamera::LateUpdate() {
  VehicleController* car = playerCar.get();
  Camera* cam = gameObject->GetComponent<Camera>();
  if (cam) cam->speedLines = 0;  // the chase view alone shows the speed streaks
  if (!car || !car->gameObject) return;
  Transform& target = car->gameObject->transform;
  Vector3 pivot = target.position();
  Vector3 expected = lastPivot_ + VelocityOf(*car) * Time::deltaTime;
  if (followed_ && Vector3::Distance(pivot, expected) > kJump) snap_ = true;
  lastPivot_ = pivot;
  followed_ = true;
  if (cameraMode == VehicleCameraMode::Wheel) {
    transform().SetPosition(target.TransformPoint({-1.1f, 0.3f, 1.0f}));
    transform().SetRotation(target.rotation());
    return;
  }
  Chase(*car);
}

void VehicleCamera::Chase(VehicleController& car) {
  Transform& target = car.gameObject->transform;
  Transform& self = transform();
  Vector3 pivot = target.position();
  Vector3 forward = target.forward();
  Vector3 flat = Flat(forward);
  if (flat == Vector3::zero()) flat = heading_ == Vector3::zero() ? Vector3::forward() : heading_;
  bool flying = car.groundedWheels() == 0 && car.canControl();

  // Heading: the car's, turned most of the way towards the road ahead, so in a bend the view
  // swings out and looks round it. The more the car points away from that road (spun round),
  // the less the view follows the road and the more the car.
  Vector3 ahead = PointAhead(car, flat);
  float along = Mathf::Clamp01(Vector3::Dot(Flat(ahead - pivot), flat));
  ahead = Vector3::Lerp(pivot + flat * Vector3::Distance(ahead, pivot), ahead, along);
  Vector3 wantedHeading = Vector3::Lerp(flat, Flat(ahead - pivot), roadFollow * along).normalized();
  if (wantedHeading == Vector3::zero()) wantedHeading = flat;
  float turn = 1.0f - std::exp(-followRate * Time::deltaTime);
  if (snap_ || heading_ == Vector3::zero()) heading_ = wantedHeading;
  heading_ = Vector3::Lerp(heading_, wantedHeading, turn).normalized();
  if (heading_ == Vector3::zero()) heading_ = wantedHeading;

  // Slope: on the road the view sits back along the slope the car drives on, so it stays as
  // high over the road behind a car going downhill as on the level; in the air it levels out.
  float pitch = flying ? 0.0f : Mathf::Clamp(std::asin(Mathf::Clamp(forward.y, -1.0f, 1.0f)) * Mathf::Rad2Deg, -kMostSlope, kMostSlope);
  slope_ = snap_ ? pitch : Mathf::Lerp(slope_, pitch, 1.0f - std::exp(-3.0f * Time::deltaTime));

  float share = Mathf::Clamp01(std::fabs(car.speed()) / std::max(1.0f, car.maxSpeed));
  rise_ = Mathf::MoveTowards(rise_, flying ? 1.0f : 0.0f, Time::deltaTime * (flying ? 0.8f : 1.5f));
  float up = height + flightRise * rise_, back = distance + flightRise * 0.6f * rise_;
  float s = slope_ * Mathf::Deg2Rad;
  Vector3 behind = (heading_ * std::cos(s) + Vector3::up() * std::sin(s)) * -1.0f;
  Vector3 wanted = pivot + behind * back + Vector3::up() * up;

  bool jump = snap_ || Vector3::Distance(smoothed_, wanted) > kLost;
  smoothed_ = jump ? wanted : Vector3::Lerp(smoothed_, wanted, 1.0f - std::exp(-10.0f * Time::deltaTime));
  snap_ = false;

  // Keep out of solid shapes: over the road under it, and in front of whatever stands between
  // the car and the view, seen from just above the car (or from the car itself when that point
  // is buried, upside down under a deck). Lifted over a road that rises behind the car, unless a
  // deck overhead makes the lifted place the worse one.
  Vector3 eye = pivot + Vector3::up() * kEyeHeight;
  PhysicsWorld& world = PhysicsWorld::Get();
  world.Sync();
  if (world.CheckSphereStatic(eye, 0.05f, true)) eye = pivot;
  Vector3 place = OverRoad(smoothed_);
  float room = Room(eye, place), reach = Vector3::Distance(eye, place);
  if (place != smoothed_) {
    if (float low = Room(eye, smoothed_); low > room) {
      place = smoothed_;
      room = low;
      reach = Vector3::Distance(eye, place);
    }
  }
  // Pulled in at once, let out again gently, so a shape passing between the car and the view
  // does not shake it.
  float needed = reach - room;
  shortfall_ = jump ? needed : std::max(needed, shortfall_ * std::exp(-4.0f * Time::deltaTime));
  float arm = std::max(0.0f, reach - shortfall_);
  Vector3 view = reach > 1e-3f ? eye + (place - eye) * (arm / reach) : eye;
  self.SetPosition(view);

  // Aim: from the car part of the way towards the point ahead, lower in flight so the landing
  // shows, never so far off the car that it leaves the picture.
  Vector3 carAim = pivot + Vector3::up() * (1.0f - rise_ * 1.5f);
  Vector3 aim = Vector3::Lerp(carAim, ahead + Vector3::up(), lookLead);
  Vector3 toCar = (carAim - view).normalized(), toAim = (aim - view).normalized();
  float lead = Degrees(toCar, toAim);
  if (lead > kMostLead && toCar != Vector3::zero()) toAim = Vector3::Lerp(toCar, toAim, kMostLead / lead).normalized();
  self.LookAt(view + (toAim == Vector3::zero() ? toCar : toAim));
  if (Camera* cam = gameObject->GetComponent<Camera>()) {
    cam->fieldOfView = baseFieldOfView + speedFieldOfView * share * share;
    cam->speedLines = SpeedLineStrength(share);
  }
}

Vector3 VehicleCamera::PointAhead(VehicleController& car, const Vector3& flat) const {
  Vector3 pivot = car.transform().position();
  float metres = Mathf::Clamp(std::fabs(car.speed()) * lookAhead, kNearestAhead, kFurthestAhead);
  Vector3 onRoad;
  if (RoadGuide* guide = road.get(); guide && guide->PointAhead(pivot, metres, kRoadReach, onRoad)) return onRoad;
  // Off the road the view looks the way the car goes: along its path through the air, too.
  Vector3 velocity = VelocityOf(car);
  Vector3 way = velocity.magnitude() > 2.0f ? velocity.normalized() : flat;
  return pivot + way * metres;
}

float VehicleCamera::SpeedLineStrength(float speedShare) const {
  float room = std::max(0.01f, 1.0f - speedLinesFrom);
  return Mathf::Clamp01((speedShare - speedLinesFrom) / room);
}

VehicleCamera* VehicleCamera::FindFirst() {
  return GameObject::FindObjectOfType<VehicleCamera>(true);
}
