/*
 * Flattens a tree of objects into render-only parts placed directly under the target, one for each
 * mesh renderer.
 */
#include "scenes/look_copy.h"

#include "platform/core/game_object.h"
#include "platform/render/mesh_renderer.h"

void CopyLook(const GameObject& source, GameObject* target) {
  // An inactive object drops out with its whole subtree. Only its own flag counts, so a source
  // under an inactive parent is still copied.
  if (!source.activeSelf()) return;
  for (MeshRenderer* r : source.GetComponents<MeshRenderer>()) {
    GameObject* part = GameObject::Create(source.name, target);
    part->transform.SetPosition(source.transform.position());
    part->transform.SetRotation(source.transform.rotation());
    part->transform.localScale = source.transform.lossyScale();
    auto* copy = part->AddComponent<MeshRenderer>();
    copy->shape = r->shape;
    copy->size = r->size;
    copy->offset = r->offset;
    copy->material = r->material;
    copy->castShadows = r->castShadows;
    copy->mesh = r->mesh;
  }
  for (auto& child : source.children()) CopyLook(*child, target);
}
