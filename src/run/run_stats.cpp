#include "run/run_stats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/core/time.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicle/vehicle_controller.h"

void RunStats::FixedUpdate() {
  auto* car = GetComponent<VehicleController>();
  auto* rb = GetComponent<Rigidbody>();
  if (!car || !rb || !car->canControl()) return;
  float dt = Time::fixedDeltaTime;
  Vector3 v = rb->velocity();
  topSpeed = std::max(topSpeed, v.magnitude());
  if (hasLast_) {
    float change = (v - lastVelocity_).magnitude();
    if (change > kSafeImpact) damage = std::min(100, damage + int(std::lround((change - kSafeImpact) * kDamagePerMs)));
  }
  lastVelocity_ = v;
  hasLast_ = true;

  bool air = car->groundedWheels() == 0;
  Vector3 here = transform().position();
  if (air && !flying_) flying_ = true, flight_ = 0, spin_ = 0, takeOff_ = here;
  if (air) {
    flight_ += dt;
    Vector3 w = rb->angularVelocity();
    float tumble = std::sqrt(std::max(0.0f, w.sqrMagnitude() - std::pow(Vector3::Dot(w, Vector3::up()), 2.0f)));
    spin_ += tumble * dt;
  } else if (flying_) {
    flying_ = false;
    if (flight_ >= kMinFlight) {
      airtime += flight_;
      Vector3 d = here - takeOff_;
      longestJump = std::max(longestJump, std::sqrt(d.x * d.x + d.z * d.z));
      flips += int(spin_ / (2 * Mathf::PI));
    }
  }
}

std::string RunStats::Summary() const {
  char text[160];
  std::snprintf(text, sizeof text, "AIRTIME %.1f s   JUMP %.0f m   TOP SPEED %.0f m/s   FLIPS %d", airtime, longestJump,
                topSpeed, flips);
  return text;
}

static const bool registered = [] {
  Registry::Class<RunStats>("RunStats")
      .Static("inst", &RunStats::inst)
      .Field("airtime", &RunStats::airtime)
      .Field("longestJump", &RunStats::longestJump)
      .Field("topSpeed", &RunStats::topSpeed)
      .Field("flips", &RunStats::flips)
      .Field("damage", &RunStats::damage);
  return true;
}();
