#pragma once
// What a scene object looks like: a simple shape, or a built mesh (MeshShape::Mesh) with a colour
// on every vertex, with a material. Vehicles and characters are composed of several child
// objects (body, wheels, limbs), each with its own mesh.
#include <memory>
#include <string>

#include "platform/core/component.h"
#include "platform/core/math.h"

enum class MeshShape { Box, Wedge, Cylinder, Sphere, Capsule, Plane, Mesh };

struct ShapeMesh;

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
  // A built mesh is in metres and scaled by `size` (one by default).
  Vector3 size = Vector3::one();
  Vector3 offset;                       // centre of the shape in local space
  Material material;
  bool castShadows = true;
  std::shared_ptr<const ShapeMesh> mesh;  // drawn when shape is Mesh
  // A plainer stand-in for `mesh`, drawn beyond `farDistance` metres from the camera and into
  // the shadow map (a wheel's spokes do not show from far, nor in its shadow).
  std::shared_ptr<const ShapeMesh> farMesh;
  float farDistance = 0;
};
