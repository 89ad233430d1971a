#include "platform/mesh/pickup_model.h"

#include <cmath>
#include <vector>

#include "platform/mesh/mesh_builder.h"

namespace {

constexpr float kInner = 0.45f;   // the notches between the points, as a share of the points' reach
constexpr float kRim = 0.12f;     // half the thickness at the outline
constexpr float kRidge = 0.3f;    // half the thickness at the centre

std::shared_ptr<const ShapeMesh> BuildStar() {
  MeshBuilder b;
  const Color white = Color::white();
  // The outline, from the top point round: points and notches in turn.
  std::vector<Vector2> outline;
  for (int i = 0; i < 2 * PickupModel::Points; ++i) {
    float a = Mathf::PI * 0.5f + Mathf::PI * float(i) / PickupModel::Points;
    float r = i % 2 == 0 ? 1.0f : kInner;
    outline.push_back({std::cos(a) * r, std::sin(a) * r});
  }
  for (std::size_t i = 0; i < outline.size(); ++i) {
    Vector2 p = outline[i], q = outline[(i + 1) % outline.size()];
    for (float side : {1.0f, -1.0f}) {
      Vector3 centre{0, 0, side * kRidge};
      Vector3 a{p.x, p.y, side * kRim}, c{q.x, q.y, side * kRim};
      b.Face(centre, a, c, {0, 0, side}, white);
    }
    Vector2 edge = q - p;
    Vector3 out = Vector3(edge.y, -edge.x, 0);
    if (Vector3::Dot(out, Vector3(p.x + q.x, p.y + q.y, 0)) < 0) out = -out;
    b.Quad({p.x, p.y, kRim}, {q.x, q.y, kRim}, {q.x, q.y, -kRim}, {p.x, p.y, -kRim}, out, white);
  }
  return b.Finish();
}

}  // namespace

std::shared_ptr<const ShapeMesh> PickupModel::Star() {
  static const std::shared_ptr<const ShapeMesh> mesh = BuildStar();
  return mesh;
}
