#pragma once
// What a scene object looks like: a simple shape with a material. Vehicles and characters are
// composed of several child objects, each with its own shape.
#include <string>

#include "platform/core/component.h"
#include "platform/core/math.h"

enum class MeshShape { Box, Wedge, Cylinder, Sphere, Capsule, Plane };

struct Material {
  Color color = Color::white();
  std::string texture;                  // file under assets/textures, "" for plain colour
  Vector2 textureOffset;                // scrolled by scripts (moving clouds, conveyor belts)
  Vector2 textureScale = {1, 1};
  bool unlit = false;
};

class MeshRenderer : public Component {
 public:
  MeshShape shape = MeshShape::Box;
  // Size of the shape in the object's local space, before the transform's scale; the shape's
  // bounding box is `size` centred on `offset`. A wedge rises along +z from height 0 at
  // z = -size.z/2 to size.y at z = +size.z/2 (its floor at y = -size.y/2). Cylinders and
  // capsules stand along y; a plane lies flat, facing +y.
  Vector3 size = Vector3::one();
  Vector3 offset;                       // centre of the shape in local space
  Material material;
  bool castShadows = true;
};
