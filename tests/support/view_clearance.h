#pragma once
// Whether a camera's picture is clear of box colliders: a solid surface nearer to the camera
// than the corners of its near plane cuts into the picture, whichever way the view turns, and
// shows the inside of the shape.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/physics/box_collider.h"
#include "platform/render/camera.h"

namespace view_clearance {

// From the camera to the corners of its near plane, on a 16:9 screen.
inline float Reach(const Camera& cam) {
  float n = cam.nearClipPlane;
  float h = n * std::tan(cam.fieldOfView * 0.5f * 3.14159265f / 180.0f), w = h * 16.0f / 9.0f;
  return std::sqrt(n * n + h * h + w * w);
}

// How far `p` is from the box collider of `box` (0 inside it).
inline float Clearance(const Vector3& p, const GameObject& box) {
  const auto* collider = box.GetComponent<BoxCollider>();
  Vector3 local = box.transform.InverseTransformPoint(p) - collider->center;
  Vector3 half = collider->size * 0.5f;
  Vector3 out(std::max(0.0f, std::fabs(local.x) - half.x), std::max(0.0f, std::fabs(local.y) - half.y),
              std::max(0.0f, std::fabs(local.z) - half.z));
  return out.magnitude();
}

// The box that cuts into the camera's picture and how near it is, or "" when none does.
inline std::string Cut(const Camera& cam, const std::vector<GameObject*>& boxes) {
  Vector3 p = cam.transform().position();
  for (const GameObject* box : boxes)
    if (float clear = Clearance(p, *box); clear < Reach(cam)) return box->name + " " + std::to_string(clear) + " m away";
  return "";
}

}  // namespace view_clearance
