/*
 * Builds a copy of a template on a fresh root; a template without a builder logs an error and
 * yields null before any object is created.
 */
#include "platform/vehicle/object_template.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"

GameObject* Instantiate(const ObjectTemplate& tmpl, const Vector3& position, const Quaternion& rotation,
                        GameObject* parent) {
  if (!tmpl.build) {
    Log::Error("The object you want to instantiate is null.");
    return nullptr;
  }
  GameObject* root = GameObject::Create(tmpl.name, parent);
  root->SetActive(false);
  tmpl.build(*root);
  // Posed after the build, so this overrides any pose the builder gave the root.
  root->transform.SetPosition(position);
  root->transform.SetRotation(rotation);
  root->SetActive(true);
  return root;
}

GameObject* Instantiate(const ObjectTemplate& tmpl) { return Instantiate(tmpl, tmpl.position, tmpl.rotation); }
