#include "platform/character/third_person_controller.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/core/input.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/core/time.h"
#include "platform/replay/run_tap.h"

void ThirdPersonController::Awake() {
  if (auto* rb = GetComponent<Rigidbody>()) rb->constraints = RigidbodyConstraints::FreezeRotation;
}

void ThirdPersonController::FixedUpdate() {
  auto* rb = GetComponent<Rigidbody>();
  if (!rb) return;
  float move = externalInput ? moveInput : Input::GetAxis("Vertical");
  float turn = externalInput ? turnInput : Input::GetAxis("Horizontal");
  move = std::clamp(move, -1.0f, 1.0f);
  turn = std::clamp(turn, -1.0f, 1.0f);
  RunTap::Walker(move, turn);

  Transform& t = transform();
  if (turn != 0) t.SetRotation(Quaternion::Euler(0, t.eulerAngles().y + turn * turnSpeed * Time::deltaTime, 0));

  RaycastHit hit;
  Vector3 feet = t.position();
  grounded_ = Physics::Raycast(feet + Vector3::up() * 0.3f, Vector3::down(), hit, 0.3f + groundProbe);
  Vector3 v = rb->velocity();
  Vector3 walk = t.forward() * (move * walkSpeed);
  float most = acceleration * Time::deltaTime;
  if (!grounded_) {
    // In the air only the heading is steered; gravity has the rest.
    Vector3 change(walk.x - v.x, 0, walk.z - v.z);
    if (change.magnitude() > most) change = change.normalized() * most;
    rb->SetVelocity({v.x + change.x, v.y, v.z + change.z});
    return;
  }
  // On the ground the walk follows the surface: up and down a slope at walking pace, and standing
  // still where it stands instead of sliding down a ramp. A real step down pulls the feet after it.
  Vector3 n = hit.normal.sqrMagnitude() > 0 ? hit.normal.normalized() : Vector3::up();
  Vector3 along = walk - n * Vector3::Dot(walk, n);
  if (along.magnitude() > 0) along = along.normalized() * walk.magnitude();
  if (hit.distance > 0.4f) along.y = std::min(along.y, -2.0f);
  Vector3 change = along - v;
  if (change.magnitude() > most) change = change.normalized() * most;
  rb->SetVelocity(v + change);
}
