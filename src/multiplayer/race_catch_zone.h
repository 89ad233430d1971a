#pragma once
// A catch zone of the race ramp (the volume under it, a fall-out zone): the race has no fail
// page, so a player's own vehicle that falls in is put back at its start, upright and at rest,
// and races on; the other players' copies follow it there through its states.
#include "platform/core/component.h"

class Collider;

class RaceCatchZone : public Component {
 public:
  void OnTriggerEnter(Collider& other) override;
};
