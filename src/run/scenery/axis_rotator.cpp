/*
 * Scales the turn by frame time, with `smooth` as a multiplier: 90 on y with smooth 2 turns 180
 * degrees a second.
 */
#include "run/scenery/axis_rotator.h"

#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/core/time.h"

void AxisRotator::Update() { transform().Rotate(Axis * (Time::deltaTime * smooth)); }

static const bool registered = [] {
  Registry::Class<AxisRotator>("AxisRotator").Field("Axis", &AxisRotator::Axis).Field("smooth", &AxisRotator::smooth);
  return true;
}();
