/*
 * Builds the primitive meshes once, on the first call of GetShapeMesh, and hands out references
 * into a table that lives as long as the program. Each maker fills its own MeshBuilder with quads
 * or triangles and passes an outward direction with each. Faces that meet at a hard edge have
 * vertices of their own, because a shared vertex could carry only one normal.
 */
#include "platform/render/shape_mesh.h"

#include "platform/mesh/mesh_builder.h"

#include <array>
#include <cmath>

namespace {

constexpr int kRoundSegments = 14;  // around cylinders and spheres: round enough, few vertices
constexpr int kSphereRings = 8;

ShapeMesh MakeBox() {
  MeshBuilder b;
  const float h = 0.5f;
  b.Quad({-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h}, {0, 0, -1});
  b.Quad({h, -h, h}, {-h, -h, h}, {-h, h, h}, {h, h, h}, {0, 0, 1});
  b.Quad({-h, -h, h}, {-h, -h, -h}, {-h, h, -h}, {-h, h, h}, {-1, 0, 0});
  b.Quad({h, -h, -h}, {h, -h, h}, {h, h, h}, {h, h, -h}, {1, 0, 0});
  b.Quad({-h, h, -h}, {h, h, -h}, {h, h, h}, {-h, h, h}, {0, 1, 0});
  b.Quad({-h, -h, h}, {h, -h, h}, {h, -h, -h}, {-h, -h, -h}, {0, -1, 0});
  return b.mesh();
}

ShapeMesh MakeWedge() {
  MeshBuilder b;
  const float h = 0.5f;
  // The ramp climbs from the bottom edge at -z to the top edge at +z, so its normal leans up and
  // towards -z, about (0, 0.71, -0.71).
  Vector3 slope = Vector3{0, 1, -1}.normalized();
  b.Quad({-h, -h, -h}, {h, -h, -h}, {h, h, h}, {-h, h, h}, slope);
  b.Quad({h, -h, h}, {-h, -h, h}, {-h, h, h}, {h, h, h}, {0, 0, 1});
  b.Quad({-h, -h, h}, {h, -h, h}, {h, -h, -h}, {-h, -h, -h}, {0, -1, 0});
  // The two triangular ends list their corners in the same order; only x and the outward normal
  // tell them apart.
  for (float x : {-h, h}) {
    Vector3 n{x < 0 ? -1.0f : 1.0f, 0, 0};
    uint16_t a = b.Vertex({x, -h, -h}, n, {0, 0}), c = b.Vertex({x, -h, h}, n, {1, 0}), d = b.Vertex({x, h, h}, n, {1, 1});
    b.Triangle(a, c, d, n);
  }
  return b.mesh();
}

ShapeMesh MakeCylinder() {
  MeshBuilder b;
  const float r = 0.5f, h = 0.5f;
  std::vector<uint16_t> bottom, top;
  // The loop runs one step past the last segment, giving 15 columns for 14 segments. The first and
  // last lie in the same place but have u = 0 and u = 1; with a shared column the texture would
  // run backwards across the last face.
  for (int i = 0; i <= kRoundSegments; ++i) {
    float a = 2 * Mathf::PI * i / kRoundSegments;
    Vector3 n{std::cos(a), 0, std::sin(a)};
    float u = float(i) / kRoundSegments;
    bottom.push_back(b.Vertex({n.x * r, -h, n.z * r}, n, {u, 0}));
    top.push_back(b.Vertex({n.x * r, h, n.z * r}, n, {u, 1}));
  }
  for (int i = 0; i < kRoundSegments; ++i) {
    // The sum of the two edge normals points out through the middle of the flat side between them.
    // It serves as a direction and is not of unit length.
    Vector3 mid = b.mesh().vertices[bottom[i]].normal + b.mesh().vertices[bottom[i + 1]].normal;
    b.Triangle(bottom[i], bottom[i + 1], top[i + 1], mid);
    b.Triangle(bottom[i], top[i + 1], top[i], mid);
  }
  // The caps repeat the rim with vertical normals, since the side's vertices have theirs pointing
  // outwards.
  for (float y : {-h, h}) {
    Vector3 n{0, y < 0 ? -1.0f : 1.0f, 0};
    uint16_t centre = b.Vertex({0, y, 0}, n, {0.5f, 0.5f});
    std::vector<uint16_t> rim;
    for (int i = 0; i <= kRoundSegments; ++i) {
      float a = 2 * Mathf::PI * i / kRoundSegments;
      rim.push_back(b.Vertex({std::cos(a) * r, y, std::sin(a) * r}, n, {0.5f + std::cos(a) * 0.5f, 0.5f + std::sin(a) * 0.5f}));
    }
    for (int i = 0; i < kRoundSegments; ++i) b.Triangle(centre, rim[i], rim[i + 1], n);
  }
  return b.mesh();
}

ShapeMesh MakeSphere() {
  MeshBuilder b;
  const float r = 0.5f;
  std::vector<std::vector<uint16_t>> rings;
  for (int j = 0; j <= kSphereRings; ++j) {
    float v = float(j) / kSphereRings;
    float phi = Mathf::PI * v;  // from the bottom pole up
    std::vector<uint16_t> ring;
    for (int i = 0; i <= kRoundSegments; ++i) {
      float u = float(i) / kRoundSegments;
      float a = 2 * Mathf::PI * u;
      // Ring 0 gives (0, -1, 0), ring 4 lies on the equator with y = 0, and ring 8 ends at the top
      // pole.
      Vector3 n{std::sin(phi) * std::cos(a), -std::cos(phi), std::sin(phi) * std::sin(a)};
      ring.push_back(b.Vertex(n * r, n, {u, v}));
    }
    rings.push_back(ring);
  }
  for (int j = 0; j < kSphereRings; ++j)
    for (int i = 0; i < kRoundSegments; ++i) {
      auto& lo = rings[j];
      auto& hi = rings[j + 1];
      Vector3 out = b.mesh().vertices[lo[i]].normal + b.mesh().vertices[hi[i + 1]].normal;
      // All vertices of a pole ring share one point, so half of each quad there has no area. The
      // bottom band leaves out the triangle with two corners on the lower ring, the top band the
      // one with two on the upper, which makes 14 * (8 * 2 - 2) = 196 triangles.
      if (j > 0) b.Triangle(lo[i], lo[i + 1], hi[i + 1], out);
      if (j < kSphereRings - 1) b.Triangle(lo[i], hi[i + 1], hi[i], out);
    }
  return b.mesh();
}

ShapeMesh MakePlane() {
  MeshBuilder b;
  const float h = 0.5f;
  b.Quad({-h, 0, -h}, {h, 0, -h}, {h, 0, h}, {-h, 0, h}, {0, 1, 0});
  return b.mesh();
}

ShapeMesh MakeQuad() {
  MeshBuilder b;
  const float h = 0.5f;
  b.Quad({-h, -h, 0}, {h, -h, 0}, {h, h, 0}, {-h, h, 0}, {0, 0, -1});
  b.Quad({h, -h, 0}, {-h, -h, 0}, {-h, h, 0}, {h, h, 0}, {0, 0, 1});
  // The back face reads the right way round too, as a sticker on glass does not.
  return b.mesh();
}

}  // namespace

const ShapeMesh& GetShapeMesh(MeshKind kind) {
  // The entries must stand in the order of MeshKind, because the kind is used as the index.
  static const std::array<ShapeMesh, static_cast<int>(MeshKind::Count)> meshes = {
      MakeBox(), MakeWedge(), MakeCylinder(), MakeSphere(), MakePlane(), MakeQuad()};
  int i = static_cast<int>(kind);
  // Custom has the same value as Count, so it falls outside the table and yields the box, as any
  // other unknown value does.
  return meshes[i >= 0 && i < static_cast<int>(MeshKind::Count) ? i : 0];
}
