/*
 * Moves the cloud by speed times frame time, so its drift does not depend on the frame rate.
 */
#include "run/scenery/cloud_move.h"

#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/core/time.h"

void CloudMove::Update() { transform().Translate(Vector3(-1, 0, 0) * (Speed * Time::deltaTime)); }

static const bool registered = [] {
  Registry::Class<CloudMove>("CloudMove").Field("Speed", &CloudMove::Speed);
  return true;
}();
