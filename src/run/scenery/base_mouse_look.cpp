/*
 * Turns the object towards the pointer each frame, after checking that its grandparent carries a
 * living local player and that there is a main camera. If a check fails, the object keeps its last
 * aim.
 */
#include "run/scenery/base_mouse_look.h"

#include "platform/core/game_object.h"
#include "platform/core/input.h"
#include "platform/core/registry.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"

void BaseMouseLook::Start() {
  // Adds the rotation lock to the constraints already set, so physics does not turn the body
  // against the aim.
  if (Rigidbody* rb = GetComponent<Rigidbody>()) rb->constraints = rb->constraints | RigidbodyConstraints::FreezeRotation;
}

void BaseMouseLook::Update() {
  GameObject* parent = gameObject->parent();
  GameObject* owner = parent ? parent->parent() : nullptr;
  MouseLookPlayer* player = owner ? owner->GetComponent<MouseLookPlayer>() : nullptr;
  if (!player || !player->isLocalHuman || !player->alive) return;
  Camera* view = Camera::main();
  if (!view) return;
  Vector2 pointer = Input::mousePosition();
  // The pointer is projected at depth 100, but only x and y are used: the target lies on the plane
  // z = 0.
  Vector3 aim = view->ScreenToWorldPoint({pointer.x, pointer.y, 100});
  posX = aim.x;
  posY = aim.y;
  transform().LookAt({posX, posY, 0});
}

static const bool registered = [] {
  Registry::Class<MouseLookPlayer>("MouseLookPlayer")
      .Field("isLocalHuman", &MouseLookPlayer::isLocalHuman)
      .Field("alive", &MouseLookPlayer::alive);
  Registry::Class<BaseMouseLook>("BaseMouseLook").Field("posX", &BaseMouseLook::posX).Field("posY", &BaseMouseLook::posY);
  return true;
}();
