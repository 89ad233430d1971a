#include "platform/character/third_person_controller.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/core/input.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/core/time.h"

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

  Transform& t = transform();
  if (turn != 0) t.SetRotation(Quaternion::Euler(0, t.eulerAngles().y + turn * turnSpeed * Time::deltaTime, 0));

  RaycastHit hit;
  Vector3 feet = t.position();
  grounded_ = Physics::Raycast(feet + Vector3::up() * 0.3f, Vector3::down(), hit, 0.3f + groundProbe);
  Vector3 v = rb->velocity();
  Vector3 walk = t.forward() * (move * walkSpeed);
  float vertical = v.y;
  // On the ground the feet follow the surface instead of hopping off every bump or step down.
  if (grounded_ && vertical > 0) vertical = 0;
  if (grounded_ && hit.distance > 0.32f) vertical = std::min(vertical, -2.0f);
  Vector3 change = Vector3(walk.x - v.x, 0, walk.z - v.z);
  float most = acceleration * Time::deltaTime;
  if (change.magnitude() > most) change = change.normalized() * most;
  rb->SetVelocity({v.x + change.x, vertical, v.z + change.z});
}
