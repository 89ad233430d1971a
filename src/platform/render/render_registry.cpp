// What tools may read and change of the scene's look through the registry.
#include "platform/core/registry.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/sprite_renderer.h"

// The lambda runs once during static initialisation, so no explicit call is needed, and the flag
// only gives it something to initialise. The mesh renderer's material and meshes are not among the
// fields listed here.
static const bool registered = [] {
  Registry::Class<MeshRenderer>("MeshRenderer")
      .Field("shape", &MeshRenderer::shape)
      .Field("size", &MeshRenderer::size)
      .Field("offset", &MeshRenderer::offset)
      .Field("castShadows", &MeshRenderer::castShadows);
  Registry::Class<Light>("Light").Field("color", &Light::color).Field("intensity", &Light::intensity).Field("shadows", &Light::shadows);
  Registry::Class<SpriteRenderer>("SpriteRenderer").Field("sprite", &SpriteRenderer::sprite).Field("color", &SpriteRenderer::color);
  return true;
}();
