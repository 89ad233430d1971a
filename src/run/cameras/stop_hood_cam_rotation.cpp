/*
 * Remembers the rotation in Awake and writes it back in every LateUpdate, overriding whatever
 * turned the object earlier in the frame.
 */
#include "run/cameras/stop_hood_cam_rotation.h"

#include "platform/core/game_object.h"
#include "platform/core/registry.h"

void stopHoodCamRotation::Awake() { rotation = transform().rotation(); }
void stopHoodCamRotation::Start() { obj = this; }
void stopHoodCamRotation::LateUpdate() { transform().SetRotation(rotation); }

static const bool registered = [] {
  Registry::Class<stopHoodCamRotation>("stopHoodCamRotation").Static("obj", &stopHoodCamRotation::obj);
  return true;
}();
