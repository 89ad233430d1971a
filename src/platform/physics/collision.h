#pragma once
// What a solid contact reports to the scripts of both objects: the other side and how hard they met.
#include <vector>

#include "platform/core/math.h"

class Collider;
class GameObject;
class Rigidbody;
class Transform;

struct ContactPoint {
  Vector3 point;
  Vector3 normal;  // points from the other side towards this one
  float separation = 0;
};

struct Collision {
  Collider* collider = nullptr;     // the other collider
  Rigidbody* rigidbody = nullptr;   // the body the other collider moves with, or null
  GameObject* gameObject = nullptr; // the other rigidbody's object, else the other collider's
  Transform* transform = nullptr;
  Vector3 relativeVelocity;         // this side's velocity minus the other's
  std::vector<ContactPoint> contacts;
};
