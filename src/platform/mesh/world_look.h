#pragma once
// Dresses the stunt world built from plain boxes so it reads as what it is: the ramp's deck in
// asphalt with lane stripes, the kicker in chevrons, a checkered goal, rails along the edges,
// pillars and cross beams down to grass far below, and props on the top deck (barriers, flags,
// cones). Everything added is for the eye only: no colliders, so driving is unchanged; a run
// without a screen (the null renderer) is left undressed.
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

class GameObject;

class WorldLook {
 public:
  // `ramps` holds one child per ramp (its solid boxes tagged "Ramp", its zones, "Goal" among
  // them); `deck` is the top platform the vehicles are parked on. The deck is dressed at once;
  // each ramp, with its theme's props on the deck, the first time it is shown (RampLook): a run
  // shows one of them, and the others cost nothing.
  static void Dress(GameObject& ramps, GameObject& deck);
  static void DressRamp(GameObject& ramp);
  static void DressDeck(GameObject& deck, float groundY);
  // A walled arena built from boxes (its floor the widest flat one, its walls the rest): the
  // floor in square tiles of `floorTint`, which stream past a moving vehicle, the walls in red
  // and white barrier stripes, and grass far below. Painted in a run without a screen too, as it
  // adds one plane only.
  static void DressArena(GameObject& arena, const Color& floorTint);
};

// Dresses the ramp it sits on (WorldLook::DressRamp), and puts the ramp's themed props on the
// deck, the first time the ramp is shown.
class RampLook : public Component {
 public:
  Ref<GameObject> deck;
  void OnEnable() override;

 private:
  bool dressed_ = false;
};
