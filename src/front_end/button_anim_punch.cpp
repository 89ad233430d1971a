/*
 * Repeats `Punch` by its name, so renaming the method means changing the string too; each tween
 * lasts exactly one repeat interval.
 */
#include "front_end/button_anim_punch.h"

#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/tween/tween.h"

void ButtonAnimPunch::Start() { InvokeRepeating("Punch", 0.8f, 0.5f); }

void ButtonAnimPunch::Punch() { Tween::PunchScale(gameObject, {{"x", 0.35}, {"y", 0.35}, {"time", 0.5}}); }

static const bool registered = [] {
  Registry::Class<ButtonAnimPunch>("ButtonAnimPunch").Op("Punch", &ButtonAnimPunch::Punch);
  return true;
}();
