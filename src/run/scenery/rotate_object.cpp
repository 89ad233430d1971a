/*
 * Drives the obstacle in one of two ways: a pendulum is set going once in Start and then left to a
 * looping tween, while a rotation is applied in Update. Changing the type to Pendulum after Start
 * therefore starts no swing.
 */
#include "run/scenery/rotate_object.h"

#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/tween/tween.h"

namespace {

// Returns a reference, so callers can write the chosen component in place.
float& Along(Vector3& v, RotationAxis axis) { return axis == RotationAxis::X ? v.x : axis == RotationAxis::Y ? v.y : v.z; }
const char* AxisKey(RotationAxis axis) { return axis == RotationAxis::X ? "x" : axis == RotationAxis::Y ? "y" : "z"; }

}  // namespace

void RotateObject::Start() {
  if (r_type != Typee::Pendulum) return;
  Vector3 euler = transform().localEulerAngles();
  float rest = Along(euler, axis);
  // Starts at one end of the swing so that the tween to the other end is centred on the rest
  // angle: rest 10 and distance 30 swing between -20 and 40.
  Along(euler, axis) = rest - pendulum_dist;
  transform().SetLocalEulerAngles(euler);
  Tween::RotateTo(gameObject, {{AxisKey(axis), rest + pendulum_dist},
                               {"easeType", "easeInOutSine"},
                               {"loopType", "pingPong"},
                               {"time", pendumum_time},
                               {"islocal", true}});
}

// A turn per frame, not per second: faster machines spin it faster, as designed.
void RotateObject::Update() {
  if (r_type != Typee::Rotation || speed == 0) return;
  Vector3 turn;
  Along(turn, axis) = speed;
  transform().Rotate(turn);
}

static const bool registered = [] {
  Registry::Class<RotateObject>("RotateObject")
      .Field("r_type", &RotateObject::r_type)
      .Field("axis", &RotateObject::axis)
      .Field("pendulum_dist", &RotateObject::pendulum_dist)
      .Field("pendumum_time", &RotateObject::pendumum_time)
      .Field("speed", &RotateObject::speed);
  return true;
}();
