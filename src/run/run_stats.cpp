/*
 * Samples the vehicle's velocity and wheel contact each physics step and turns them into the run's
 * figures. While the vehicle can be controlled, a ring of recent velocities feeds the damage sum,
 * and a take-off to touch-down state feeds airtime, jump length and flips, which are added only at
 * touch-down.
 */
#include "run/run_stats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/core/time.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/vehicle/vehicle_controller.h"

void RunStats::FixedUpdate() {
  auto* car = GetComponent<VehicleController>();
  auto* rb = GetComponent<Rigidbody>();
  if (!car || !rb) return;
  if (!car->canControl()) {
    steps_ = 0;  // a new drive starts a new history: no impact from before
    return;
  }
  float dt = Time::fixedDeltaTime;
  Vector3 v = rb->velocity();
  topSpeed = std::max(topSpeed, v.magnitude());
  newest_ = (newest_ + 1) % (kImpactSteps + 1);
  velocities_[newest_] = v;
  steps_ = std::min(steps_ + 1, kImpactSteps + 1);
  if (steps_ > 1) {
    int span = steps_ - 1;
    // Picks the velocity `span` steps back in the ring: with newest_ at 2 and a span of 5, (2 + 6
    // - 5) % 6 gives slot 3, the oldest kept.
    const Vector3& before = velocities_[(newest_ + kImpactSteps + 1 - span) % (kImpactSteps + 1)];
    // Taking out what gravity added over the span leaves free fall with an impact near zero.
    float impact = (v - before - Physics::gravity * (dt * float(span))).magnitude();
    if (impact > kSafeImpact) {
      int cost = int(std::lround((impact - kSafeImpact) * kDamagePerMs));
      // Charges only the rise above what this impact has already cost: a reading of 12 m/s costs
      // 12 percent, and a following 14 m/s brings it to 18 by adding 6.
      if (cost > impactCharged_) damage = std::min(100, damage + cost - impactCharged_), impactCharged_ = cost;
    } else {
      impactCharged_ = 0;
    }
  }

  bool air = car->groundedWheels() == 0;
  Vector3 here = transform().position();
  if (air && !flying_) flying_ = true, flight_ = 0, spin_ = 0, takeOff_ = here;
  if (air) {
    flight_ += dt;
    Vector3 w = rb->angularVelocity();
    // Removes the spin about the world's vertical, so turning flat in the air makes no flip; the
    // max keeps rounding from giving the root a negative number.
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
