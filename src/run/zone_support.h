#pragma once
// What the run's trigger zones share: tag tests on whatever entered or hit them, showing and
// hiding scene objects that may be missing, and the one-shot zones that switch their own
// collider off.
#include <string>

#include "platform/core/game_object.h"
#include "platform/core/object.h"
#include "platform/physics/collider.h"
#include "platform/physics/collision.h"

namespace ZoneSupport {

inline bool Tagged(const Collider& other, const std::string& tag) {
  return other.gameObject && other.gameObject->tag == tag;
}
inline bool Tagged(const Collision& hit, const std::string& tag) {
  return hit.gameObject && hit.gameObject->tag == tag;
}

inline void Show(const Ref<GameObject>& obj, bool on) {
  if (obj) obj->SetActive(on);
}

// A vehicle with several colliders reports each one that arrives, often within the same step;
// a zone that has switched its own collider off has already fired and ignores the rest.
inline bool Spent(const Component& zone) {
  const Collider* own = zone.GetComponent<Collider>();
  return own && !own->enabled();
}
inline void Spend(Component& zone) {
  if (Collider* own = zone.GetComponent<Collider>()) own->SetEnabled(false);
}

// The zone's effect is its first child: shown and left behind where it is.
inline void ReleaseFirstChild(Component& zone) {
  if (zone.transform().childCount() == 0) return;
  GameObject* effect = zone.transform().GetChild(0)->gameObject();
  effect->SetActive(true);
  effect->transform.SetParent(nullptr, true);
}

}  // namespace ZoneSupport
