#pragma once
// Triangle meshes the renderer draws. The primitive shapes a MeshRenderer names are at unit size:
// each fills the box from -0.5 to 0.5 on every axis and is scaled to the renderer's size when
// drawn. Built meshes (vehicles, people, props) are in metres with a colour on every vertex.
// Triangles wind counter-clockwise as seen from outside. Physics code may build matching
// colliders from them.
#include <cstdint>
#include <vector>

#include "platform/core/math.h"

struct MeshVertex {
  Vector3 position;
  Vector3 normal;
  Vector2 uv;
  Color color = Color::white();
  // 1: the material's colour multiplies this vertex's (a vehicle's paint); 0: the vertex keeps
  // its own colour whatever the material (glass, lights, tyres).
  float paint = 1;
};

struct ShapeMesh {
  std::vector<MeshVertex> vertices;
  std::vector<uint16_t> indices;  // three per triangle
  Vector3 boundsMin = {-0.5f, -0.5f, -0.5f};
  Vector3 boundsMax = {0.5f, 0.5f, 0.5f};
  int triangleCount() const { return static_cast<int>(indices.size() / 3); }
  void RecalculateBounds();
};

// The primitive meshes; capsules are drawn as a cylinder between two spheres, so they have no
// mesh of their own. Quad is a picture's two-sided square in the x-y plane. Custom stands for a
// built mesh a renderer carries.
enum class MeshKind { Box, Wedge, Cylinder, Sphere, Plane, Quad, Count, Custom = Count };

const ShapeMesh& GetShapeMesh(MeshKind kind);
