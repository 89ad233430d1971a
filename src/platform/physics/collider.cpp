/*
 * Enters colliders into the physics world while they are enabled and builds their Bullet shapes.
 * The object's scale is baked into the shape's dimensions, so a later change of size only shows
 * once the shape is built again, which Refresh requests.
 */
#include "platform/physics/collider.h"

#include <BulletCollision/CollisionShapes/btTriangleMesh.h>

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/bullet_convert.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/physics_world.h"

Rigidbody* Collider::attachedRigidbody() const {
  if (!isActiveAndEnabled()) return nullptr;
  return PhysicsWorld::Get().AttachedRigidbody(this);
}

// Only marks the body for a rebuild; a disabled collider is skipped because it has no body to
// mark.
void Collider::Refresh() {
  if (isActiveAndEnabled()) PhysicsWorld::Get().RefreshCollider(this);
}

void Collider::OnEnable() { PhysicsWorld::Get().AddCollider(this); }
void Collider::OnDisable() { PhysicsWorld::Get().RemoveCollider(this); }

namespace {
Vector3 Abs(const Vector3& v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

// A triangle-mesh shape that owns its triangles.
struct OwnedMeshStorage {
  std::unique_ptr<btTriangleMesh> mesh = std::make_unique<btTriangleMesh>();
};
// Bullet's mesh shape keeps a plain pointer to the triangles. With the storage as the first base,
// they are constructed before the shape and destroyed after it.
struct OwnedMeshShape : OwnedMeshStorage, btBvhTriangleMeshShape {
  explicit OwnedMeshShape(std::unique_ptr<btTriangleMesh> m)
      : OwnedMeshStorage{std::move(m)}, btBvhTriangleMeshShape(OwnedMeshStorage::mesh.get(), true) {}
};
}  // namespace

std::unique_ptr<btCollisionShape> BoxCollider::CreateShape(const Vector3& scale) const {
  // Bullet wants half extents, and a mirrored scale must not make them negative: size (1, 2, 4) at
  // scale (-2, 1, 0.5) gives (1, 1, 1).
  Vector3 half = Abs(Vector3::Scale(size, scale)) * 0.5f;
  half = {std::max(half.x, 0.001f), std::max(half.y, 0.001f), std::max(half.z, 0.001f)};
  auto shape = std::make_unique<btBoxShape>(ToBt(half));
  // Bullet's default margin rounds the corners of thin boxes; keep the boxes we build ramps from sharp.
  shape->setMargin(std::min(btScalar(0.04), btScalar(std::min(half.x, std::min(half.y, half.z)) * 0.5f)));
  return shape;
}

std::unique_ptr<btCollisionShape> CapsuleCollider::CreateShape(const Vector3& scale) const {
  Vector3 s = Abs(scale);
  float axisScale = direction == 0 ? s.x : (direction == 2 ? s.z : s.y);
  // A capsule stays round, so the larger of the two cross-axis scales sets its radius.
  float radialScale = direction == 0 ? std::max(s.y, s.z) : (direction == 2 ? std::max(s.x, s.y) : std::max(s.x, s.z));
  float r = std::max(0.001f, radius * radialScale);
  // Bullet's height excludes the caps: radius 0.5 and height 2 leave a cylinder of 1. A capsule
  // shorter than its two caps becomes a sphere.
  float cylinder = std::max(0.0f, height * axisScale - 2 * r);
  if (direction == 0) return std::make_unique<btCapsuleShapeX>(r, cylinder);
  if (direction == 2) return std::make_unique<btCapsuleShapeZ>(r, cylinder);
  return std::make_unique<btCapsuleShape>(r, cylinder);
}

std::unique_ptr<btCollisionShape> MeshCollider::CreateShape(const Vector3& scale) const {
  if (vertices.empty()) {
    Log::Error("Mesh collider on " + (gameObject ? gameObject->name : std::string("?")) + " has no vertices");
    return nullptr;
  }
  if (convex) {
    auto hull = std::make_unique<btConvexHullShape>();
    // Passing false puts off the bounds update, which then runs once for all points below.
    for (auto& v : vertices) hull->addPoint(ToBt(Vector3::Scale(v, scale)), false);
    hull->recalcLocalAabb();
    return hull;
  }
  auto mesh = std::make_unique<btTriangleMesh>();
  int n = int(vertices.size());
  for (std::size_t i = 0; i + 2 < triangles.size(); i += 3) {
    int a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
    // A triangle with an index out of range is dropped; the rest of the mesh is kept.
    if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) continue;
    mesh->addTriangle(ToBt(Vector3::Scale(vertices[a], scale)), ToBt(Vector3::Scale(vertices[b], scale)),
                      ToBt(Vector3::Scale(vertices[c], scale)));
  }
  if (mesh->getNumTriangles() == 0) {
    Log::Error("Mesh collider on " + (gameObject ? gameObject->name : std::string("?")) + " has no triangles");
    return nullptr;
  }
  return std::make_unique<OwnedMeshShape>(std::move(mesh));
}
