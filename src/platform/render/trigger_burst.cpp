/*
 * Plays the listed effects on the first entry that matches the tag and ignores later ones through
 * fired_.
 */
#include "platform/render/trigger_burst.h"

#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/particle_system.h"

void TriggerBurst::OnTriggerEnter(Collider& other) {
  if (fired_) return;
  GameObject* g = other.gameObject;
  // For a collider that is part of a body, the tag may sit on the body's object or on the
  // collider's own.
  if (auto* rb = other.attachedRigidbody()) g = rb->gameObject;
  if (!g || (g->tag != tag && other.gameObject->tag != tag)) return;
  fired_ = true;
  for (auto& e : effects)
    if (ParticleSystem* p = e.get()) p->Play();
}
