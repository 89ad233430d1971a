#pragma once
// Builds low-poly meshes in code: flat-shaded faces (each face has its own vertices, so its
// normal is the face's), a colour per face, and a few parametric pieces the game's models are
// made of. Every triangle is wound counter-clockwise seen from outside, whatever order the
// corners are given in, by naming the side it faces.
#include <memory>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/matrix4.h"
#include "platform/render/shape_mesh.h"

class MeshBuilder {
 public:
  uint16_t Vertex(const Vector3& p, const Vector3& n, const Vector2& uv, const Color& color = Color::white());
  // Whether the parts that follow take the material's colour (the default) or keep their own.
  void SetPainted(bool painted) { paint_ = painted ? 1.0f : 0.0f; }
  // Orders the corners so the triangle faces `outward`.
  void Triangle(uint16_t a, uint16_t b, uint16_t c, const Vector3& outward);
  // A flat triangle or quad (corners in order around the edge) facing `outward`.
  void Face(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& outward, const Color& color);
  void Quad(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3, const Vector3& outward,
            const Color& color = Color::white());

  // An axis-aligned box.
  void Box(const Vector3& centre, const Vector3& size, const Color& color);
  // A prism: the convex outline `profile` in the side plane (each point is (z, y): along the
  // length, then up), in order around it, stretched across x; its sides lean in from
  // `halfWidthBottom` at its lowest point to `halfWidthTop` at its highest.
  void Prism(const std::vector<Vector2>& profile, float halfWidthBottom, float halfWidthTop, const Color& color);
  // A round part along x (wheels, pipes): `segments` facets, from x0 to x1.
  void CylinderX(const Vector3& centre, float radius, float x0, float x1, int segments, const Color& side, const Color& caps);
  // A round part along y (pillars, poles, limbs) between two heights.
  void CylinderY(const Vector3& base, float radius, float height, int segments, const Color& color, float topRadius = -1);
  // A low-poly ball.
  void Sphere(const Vector3& centre, const Vector3& radii, int segments, int rings, const Color& color);

  // Everything of `other`, moved by `transform` (normals follow it).
  void Append(const ShapeMesh& other, const Matrix4x4& transform);

  ShapeMesh& mesh() { return mesh_; }
  // The finished mesh, its bounds computed.
  std::shared_ptr<const ShapeMesh> Finish();

 private:
  ShapeMesh mesh_;
  float paint_ = 1;
};
