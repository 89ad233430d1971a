/*
 * Places the follower a fixed distance behind the target along a smoothed yaw, at a smoothed
 * height, then turns it to face the target. Only yaw and height lag; `distance` and `height` are
 * static, so all followers share them.
 */
#include "run/scenery/follow_ship.h"

#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/core/time.h"

namespace {

// The shortest way round from `from` to `to`, in degrees.
float LerpAngle(float from, float to, float t) {
  // Repeat brings the difference into 0 to 360, and anything over 180 goes the other way: 350 to
  // 10 gives +20, and 10 to 350 gives 340, then -20.
  float delta = Mathf::Repeat(to - from, 360);
  if (delta > 180) delta -= 360;
  return from + delta * Mathf::Clamp01(t);
}

}  // namespace

void FollowShip::LateUpdate() {
  if (!target) return;
  Transform& followed = target->transform;
  float wantedYaw = followed.eulerAngles().y;
  float wantedHeight = followed.position().y + height;
  float yaw = LerpAngle(transform().eulerAngles().y, wantedYaw, rotationDamping * Time::deltaTime);
  float y = Mathf::Lerp(transform().position().y, wantedHeight, heightDamping * Time::deltaTime);
  Vector3 at = followed.position() - Quaternion::Euler(0, yaw, 0) * Vector3::forward() * distance;
  at.y = y;
  transform().SetPosition(at);
  // Must come after the move, since the direction to the target depends on the new position.
  transform().LookAt(followed.position());
}

static const bool registered = [] {
  Registry::Class<FollowShip>("FollowShip")
      .Field("target", &FollowShip::target)
      .Static("distance", &FollowShip::distance)
      .Static("height", &FollowShip::height)
      .Field("heightDamping", &FollowShip::heightDamping)
      .Field("rotationDamping", &FollowShip::rotationDamping);
  return true;
}();
