#pragma once
// A triangle mesh. Non-convex meshes are static scenery only; a convex one (its hull) may move.
#include <vector>

#include "platform/physics/collider.h"

class MeshCollider : public Collider {
 public:
  std::vector<Vector3> vertices;
  std::vector<int> triangles;  // three vertex indices per triangle
  bool convex = false;

  std::unique_ptr<btCollisionShape> CreateShape(const Vector3& scale) const override;
  bool canMove() const override { return convex; }
};
