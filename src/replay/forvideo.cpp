/*
 * Start queues nearly the whole shot at once: tweens carry their own delays and Invoke times the
 * switches. Only lightsOff is queued later, by the first headlight's step, so moving that step
 * moves the switch-off too.
 */
#include "replay/forvideo.h"

#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/tween/tween.h"

namespace {
// An unassigned object is passed over, and the rest of the shot still runs.
void SetOn(const Ref<GameObject>& obj, bool on) {
  if (obj) obj->SetActive(on);
}
}  // namespace

void forvideo::Start() {
  // The movements wait out their own delays; the library's default easing.
  if (cam) {
    // The turn ends at 14 s and the move at 15 s, so they overlap for most of the shot.
    Tween::RotateTo(cam, {{"y", 120}, {"time", 12}, {"delay", 2}});
    Tween::MoveTo(cam, {{"x", 683}, {"z", 470}, {"time", 12}, {"delay", 3}});
  }
  if (car) Tween::MoveTo(car, {{"x", 100}, {"islocal", true}, {"time", 15}, {"delay", 8}});
  Invoke("frontlight1On", 0.5f);
  Invoke("frontlight2On", 0.75f);
  Invoke("smokeOn", 5.0f);
}

void forvideo::frontlight1On() {
  SetOn(frontlight1, true);
  // Counted from this step: 0.5 + 5 = 5.5 s after the start.
  Invoke("lightsOff", 5.0f);
}

void forvideo::frontlight2On() { SetOn(frontlight2, true); }

void forvideo::lightsOff() {
  SetOn(frontlight1, false);
  SetOn(frontlight2, false);
}

void forvideo::smokeOn() { SetOn(smoke, true); }

static const bool registered = [] {
  Registry::Class<forvideo>("forvideo")
      .Field("cam", &forvideo::cam)
      .Field("car", &forvideo::car)
      .Field("frontlight1", &forvideo::frontlight1)
      .Field("frontlight2", &forvideo::frontlight2)
      .Field("smoke", &forvideo::smoke)
      .Op("frontlight1On", &forvideo::frontlight1On)
      .Op("frontlight2On", &forvideo::frontlight2On)
      .Op("lightsOff", &forvideo::lightsOff)
      .Op("smokeOn", &forvideo::smokeOn);
  return true;
}();
