/*
 * Moves the helicopter by `speed` on world x every physics step and, while the pointer is strictly
 * inside the screen, by the same amount up or down. With the pointer outside or no camera it keeps
 * its height.
 */
#include "run/scenery/heli_movement.h"

#include "platform/core/game_object.h"
#include "platform/core/input.h"
#include "platform/core/random.h"
#include "platform/core/registry.h"
#include "platform/render/camera.h"
#include "platform/render/screen.h"

// Each helicopter flies at about twice its scene speed, no two quite alike.
void HeliMovement::Start() {
  // The draw is added to the scene speed: 0.1 becomes something between 0.17 and 0.23, and climb
  // and rotor follow it.
  speed += Random::Range(speed - 0.03f, speed + 0.03f);
  toleranceY += Random::Range(toleranceY - 3, toleranceY + 3);
}

void HeliMovement::FixedUpdate() {
  Vector2 pointer = Input::mousePosition();
  Camera* view = Camera::main();
  bool onScreen = pointer.x > 0 && pointer.x < Screen::width && pointer.y > 0 && pointer.y < Screen::height;
  if (onScreen && view) {
    Vector3 aim = view->ScreenToWorldPoint({pointer.x, pointer.y, 100});
    // It sinks only when more than `toleranceY` above the aim and climbs otherwise, so it hovers
    // around that upper limit, not the pointer itself.
    float climb = transform().position().y > aim.y + toleranceY ? -speed : speed;
    transform().Translate({0, climb, 0}, true);
  }
  transform().Translate({speed, 0, 0}, true);
  if (topHelix) topHelix->transform.Rotate({0, 0, speed * 200});
}

static const bool registered = [] {
  Registry::Class<HeliMovement>("HeliMovement")
      .Field("topHelix", &HeliMovement::topHelix)
      .Field("speed", &HeliMovement::speed)
      .Field("toleranceY", &HeliMovement::toleranceY);
  return true;
}();
