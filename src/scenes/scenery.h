#pragma once
// The few 3D pieces the front-end scenes stand on: a camera, the sun, ground, blocks and the
// characters' figures, in the game's flat-coloured low-poly look.
#include <string>

#include "platform/core/math.h"
#include "platform/render/mesh_renderer.h"

class Camera;
class GameObject;

namespace Scenery {

GameObject* CameraAt(const std::string& name, const Vector3& position, const Vector3& euler,
                     const Color& sky = {0.45f, 0.65f, 0.9f, 1});
GameObject* Sun();
// A shape at a world position (a child of `parent` when given); solid ones get a collider.
GameObject* Shape(const std::string& name, MeshShape shape, const Vector3& position, const Vector3& size,
                  const Color& color, GameObject* parent = nullptr, bool solid = false);
// A field of blocky buildings around `centre` on the ground at its height, the same on every run.
void Town(GameObject* parent, const Vector3& centre, float radius, int count, unsigned seed);

}  // namespace Scenery
