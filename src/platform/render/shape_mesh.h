#pragma once
// Triangle meshes of the shapes a MeshRenderer draws, at unit size: each fills the box from
// -0.5 to 0.5 on every axis and is scaled to the renderer's size when drawn. Triangles wind
// counter-clockwise as seen from outside. Physics code may build matching colliders from them.
#include <cstdint>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/mesh_renderer.h"

struct MeshVertex {
  Vector3 position;
  Vector3 normal;
  Vector2 uv;
};

struct ShapeMesh {
  std::vector<MeshVertex> vertices;
  std::vector<uint16_t> indices;  // three per triangle
};

// The meshes the renderer draws; capsules are drawn as a cylinder between two spheres, so they
// have no mesh of their own. Quad is a picture's two-sided square in the x-y plane.
enum class MeshKind { Box, Wedge, Cylinder, Sphere, Plane, Quad, Count };

const ShapeMesh& GetShapeMesh(MeshKind kind);
