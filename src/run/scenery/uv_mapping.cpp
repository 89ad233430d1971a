/*
 * Scrolls a material vertically by writing a growing offset each frame, while the horizontal
 * offset stays as Start read it.
 */
#include "run/scenery/uv_mapping.h"

#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/core/time.h"
#include "platform/render/mesh_renderer.h"

void UVMapping::Start() {
  MeshRenderer* look = GetComponent<MeshRenderer>();
  // Points into the renderer's own material, so writes show on this object; without a renderer it
  // stays null and Update only counts.
  mat = look ? &look->material : nullptr;
  if (mat) newOffset = mat->textureOffset;
}

// The scroll starts from 0 whatever vertical offset the material had.
void UVMapping::Update() {
  // At a speed of 0.5 the offset reaches 1 after two seconds.
  offstVal += Time::deltaTime * speedOfMapping;
  if (mat) mat->textureOffset = {newOffset.x, offstVal};
}

static const bool registered = [] {
  Registry::Class<UVMapping>("UVMapping")
      .Field("speedOfMapping", &UVMapping::speedOfMapping)
      .Field("offstVal", &UVMapping::offstVal);
  return true;
}();
