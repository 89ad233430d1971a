/*
 * Breaks solids down in stages: a shape works out its corners and a rough outward direction, Quad
 * or Face derives one flat normal from them, Vertex stores the corners and Triangle settles the
 * winding. The outward direction only picks a side, so its length and exact angle don't matter
 * unless it lies along the face. Prism's two side outlines and Append add to the mesh without
 * going through Quad or Face. Everything gathers in mesh_ until Finish hands it over.
 */
#include "platform/mesh/mesh_builder.h"

#include <algorithm>
#include <cmath>

#include "platform/render/matrix4.h"

// The vertex takes the paint setting in force now; a later SetPainted doesn't change it. Indices
// are 16-bit, so one mesh can address 65,536 vertices.
uint16_t MeshBuilder::Vertex(const Vector3& p, const Vector3& n, const Vector2& uv, const Color& color) {
  mesh_.vertices.push_back({p, n, uv, color, paint_});
  return static_cast<uint16_t>(mesh_.vertices.size() - 1);
}

void MeshBuilder::Triangle(uint16_t a, uint16_t b, uint16_t c, const Vector3& outward) {
  const auto& v = mesh_.vertices;
  // In the scene's left-handed space a counter-clockwise triangle's cross product points inwards.
  Vector3 n = Vector3::Cross(v[b].position - v[a].position, v[c].position - v[a].position);
  // Corners (0,0,0), (1,0,0), (0,1,0) have the cross product (0,0,1); with that same outward the
  // dot is positive, so b and c swap.
  if (Vector3::Dot(n, outward) > 0) std::swap(b, c);
  mesh_.indices.insert(mesh_.indices.end(), {a, b, c});
}

void MeshBuilder::Face(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& outward, const Color& color) {
  Vector3 n = Vector3::Cross(b - a, c - a).normalized();
  if (Vector3::Dot(n, outward) < 0) n = -n;
  // These Vertex calls may run in any order; each returns its own index, so the triangle still
  // names the right corners.
  Triangle(Vertex(a, n, {a.x, a.z}, color), Vertex(b, n, {b.x, b.z}, color), Vertex(c, n, {c.x, c.z}, color), n);
}

void MeshBuilder::Quad(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3, const Vector3& outward,
                       const Color& color) {
  Vector3 n = Vector3::Cross(p1 - p0, p2 - p0);
  // If p0, p1 and p2 coincide or lie in a line, their cross product has no direction, so the
  // quad's other half supplies it.
  if (n.sqrMagnitude() < 1e-12f) n = Vector3::Cross(p2 - p0, p3 - p0);
  n = n.normalized();
  if (Vector3::Dot(n, outward) < 0) n = -n;
  uint16_t a = Vertex(p0, n, {0, 0}, color), b = Vertex(p1, n, {1, 0}, color);
  uint16_t c = Vertex(p2, n, {1, 1}, color), d = Vertex(p3, n, {0, 1}, color);
  Triangle(a, b, c, n);
  Triangle(a, c, d, n);
}

void MeshBuilder::Box(const Vector3& c, const Vector3& size, const Color& color) {
  Vector3 h = size * 0.5f;
  auto P = [&](float x, float y, float z) { return Vector3{c.x + x * h.x, c.y + y * h.y, c.z + z * h.z}; };
  Quad(P(-1, -1, -1), P(1, -1, -1), P(1, 1, -1), P(-1, 1, -1), {0, 0, -1}, color);
  Quad(P(1, -1, 1), P(-1, -1, 1), P(-1, 1, 1), P(1, 1, 1), {0, 0, 1}, color);
  Quad(P(-1, -1, 1), P(-1, -1, -1), P(-1, 1, -1), P(-1, 1, 1), {-1, 0, 0}, color);
  Quad(P(1, -1, -1), P(1, -1, 1), P(1, 1, 1), P(1, 1, -1), {1, 0, 0}, color);
  Quad(P(-1, 1, -1), P(1, 1, -1), P(1, 1, 1), P(-1, 1, 1), {0, 1, 0}, color);
  Quad(P(-1, -1, 1), P(1, -1, 1), P(1, -1, -1), P(-1, -1, -1), {0, -1, 0}, color);
}

void MeshBuilder::Prism(const std::vector<Vector2>& profile, float halfWidthBottom, float halfWidthTop, const Color& color) {
  std::size_t n = profile.size();
  if (n < 3) return;
  float lo = profile[0].y, hi = profile[0].y;
  Vector2 mid;
  for (auto& p : profile) lo = std::min(lo, p.y), hi = std::max(hi, p.y), mid = mid + p;
  mid = mid * (1.0f / float(n));
  // With heights 0 to 2 and half-widths 1 to 0.6, a corner at height 1 gets 0.8. A flat outline
  // would divide by zero, so it takes the bottom width.
  auto half = [&](float y) { return hi - lo < 1e-6f ? halfWidthBottom : Mathf::Lerp(halfWidthBottom, halfWidthTop, (y - lo) / (hi - lo)); };
  auto P = [&](std::size_t i, float side) { return Vector3{side * half(profile[i].y), profile[i].y, profile[i].x}; };
  for (float side : {-1.0f, 1.0f}) {
    // A convex outline: a fan from its first corner covers it.
    Vector3 out{side, 0, 0};
    std::vector<uint16_t> ring;
    for (std::size_t i = 0; i < n; ++i) {
      Vector3 p = P(i, side);
      ring.push_back(Vertex(p, out, {p.z, p.y}, color));
    }
    for (std::size_t i = 1; i + 1 < n; ++i) Triangle(ring[0], ring[i], ring[i + 1], out);
    // The side leans in when the prism tapers; its normal follows.
    if (std::fabs(halfWidthTop - halfWidthBottom) > 1e-6f) {
      // Inward shift per unit of height: half-widths 1 to 0.6 over height 2 lean by 0.2, and (1,
      // 0.2, 0) is square to the side's slope (-0.4, 2, 0).
      float lean = (halfWidthBottom - halfWidthTop) / std::max(hi - lo, 1e-6f);
      Vector3 normal = Vector3{side, lean, 0}.normalized();
      for (auto i : ring) mesh_.vertices[i].normal = normal;
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    std::size_t j = (i + 1) % n;
    Vector2 edge = profile[j] - profile[i];
    Vector2 centre = (profile[i] + profile[j]) * 0.5f;
    // The edge's outward side in the profile plane points away from the outline's middle.
    Vector3 out{0, centre.y - mid.y, centre.x - mid.x};
    // Profile points are (z, y), so edge.x runs along z; swapping the parts and negating one gives
    // a direction square to the edge.
    Vector3 perp{0, -edge.x, edge.y};
    if (Vector3::Dot(perp, out) < 0) perp = -perp;
    Quad(P(i, -1), P(j, -1), P(j, 1), P(i, 1), perp, color);
  }
}

// c.x plays no part: x0 and x1 are positions along x, not offsets from the centre.
void MeshBuilder::CylinderX(const Vector3& c, float radius, float x0, float x1, int segments, const Color& side, const Color& caps) {
  segments = std::max(3, segments);
  auto At = [&](int i, float x) {
    float a = 2 * Mathf::PI * float(i) / float(segments);
    return Vector3{x, c.y + std::cos(a) * radius, c.z + std::sin(a) * radius};
  };
  for (int i = 0; i < segments; ++i) {
    Vector3 a = At(i, x0), b = At(i + 1, x0), d = At(i, x1), e = At(i + 1, x1);
    Vector3 out = (a + b) * 0.5f - Vector3{x0, c.y, c.z};
    Quad(a, b, e, d, out, side);
    for (float x : {x0, x1}) {
      // Each cap faces away from the other end, whichever order they come in: x0 = 2 and x1 = -1
      // give +x at 2 and -x at -1.
      Vector3 capOut{x == x0 ? (x0 < x1 ? -1.0f : 1.0f) : (x0 < x1 ? 1.0f : -1.0f), 0, 0};
      Face({x, c.y, c.z}, At(i, x), At(i + 1, x), capOut, caps);
    }
  }
}

void MeshBuilder::CylinderY(const Vector3& base, float radius, float height, int segments, const Color& color, float topRadius) {
  segments = std::max(3, segments);
  if (topRadius < 0) topRadius = radius;
  auto At = [&](int i, float y, float r) {
    float a = 2 * Mathf::PI * float(i) / float(segments);
    return Vector3{base.x + std::cos(a) * r, base.y + y, base.z + std::sin(a) * r};
  };
  for (int i = 0; i < segments; ++i) {
    Vector3 a = At(i, 0, radius), b = At(i + 1, 0, radius), d = At(i, height, topRadius), e = At(i + 1, height, topRadius);
    Vector3 out = (a + b) * 0.5f - base;
    out.y = 0;
    // A top radius near zero makes d and e meet at a tip, so one triangle replaces the quad and
    // the top cap is left out.
    if (topRadius > 1e-4f) Quad(a, b, e, d, out, color);
    else Face(a, b, d, out, color);
    Face(base, a, b, {0, -1, 0}, color);
    if (topRadius > 1e-4f) Face(base + Vector3{0, height, 0}, d, e, {0, 1, 0}, color);
  }
}

void MeshBuilder::Sphere(const Vector3& c, const Vector3& r, int segments, int rings, const Color& color) {
  segments = std::max(3, segments);
  rings = std::max(2, rings);
  auto At = [&](int i, int j) {
    float a = 2 * Mathf::PI * float(i) / float(segments), phi = Mathf::PI * float(j) / float(rings);
    return Vector3{c.x + std::sin(phi) * std::cos(a) * r.x, c.y - std::cos(phi) * r.y, c.z + std::sin(phi) * std::sin(a) * r.z};
  };
  for (int j = 0; j < rings; ++j)
    for (int i = 0; i < segments; ++i) {
      Vector3 a = At(i, j), b = At(i + 1, j), d = At(i, j + 1), e = At(i + 1, j + 1);
      Vector3 out = (a + b + d + e) * 0.25f - c;
      // Row 0 starts at the bottom pole, where a and b coincide, and the last row ends at the top
      // pole, where d and e do. Having at least two rings keeps these two cases apart.
      if (j == 0) Face(a, e, d, out, color);
      else if (j == rings - 1) Face(a, b, d, out, color);
      else Quad(a, b, e, d, out, color);
    }
}

void MeshBuilder::Append(const ShapeMesh& other, const Matrix4x4& t) {
  // Taken before the copy, as the offset for the copied indices: after 100 vertices, index 5
  // becomes 105. `other` must not be this builder's own mesh, which grows during the loop.
  auto base = static_cast<uint16_t>(mesh_.vertices.size());
  for (const MeshVertex& v : other.vertices)
    mesh_.vertices.push_back({t.MultiplyPoint3x4(v.position), t.MultiplyVector(v.normal).normalized(), v.uv, v.color, v.paint});
  for (uint16_t i : other.indices) mesh_.indices.push_back(static_cast<uint16_t>(base + i));
}

std::shared_ptr<const ShapeMesh> MeshBuilder::Finish() {
  mesh_.RecalculateBounds();
  // Kept as long as something draws it: without the room the building grew into.
  mesh_.vertices.shrink_to_fit();
  mesh_.indices.shrink_to_fit();
  auto out = std::make_shared<const ShapeMesh>(std::move(mesh_));
  // Gives the next mesh an empty start; the paint setting carries over.
  mesh_ = ShapeMesh();
  return out;
}

void ShapeMesh::RecalculateBounds() {
  if (vertices.empty()) {
    boundsMin = boundsMax = Vector3::zero();
    return;
  }
  // Starting from a real vertex instead of zero keeps the origin out: heights 3 to 5 give a
  // minimum of 3.
  boundsMin = boundsMax = vertices[0].position;
  for (const MeshVertex& v : vertices) {
    const Vector3& p = v.position;
    boundsMin = {std::min(boundsMin.x, p.x), std::min(boundsMin.y, p.y), std::min(boundsMin.z, p.z)};
    boundsMax = {std::max(boundsMax.x, p.x), std::max(boundsMax.y, p.y), std::max(boundsMax.z, p.z)};
  }
}
