/*
 * Turns the screen rectangle of `spot` into a world position and scale for `model` after each
 * frame's updates, so the model follows its card as the strip scrolls.
 */
#include "front_end/character_pedestal.h"

#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/core/time.h"
#include "platform/render/camera.h"
#include "platform/render/screen.h"
#include "platform/ui/ui_layout.h"

void CharacterPedestal::LateUpdate() {
  if (!model || !spot) return;
  Camera* camera = Camera::main();
  // An inactive spot gets an empty rectangle, whose zero width fails the `inView` test and hides
  // the model.
  Rect at = spot->activeInHierarchy() ? UiLayout::ScreenRectOf(spot.get()) : Rect{};
  Rect view = viewport ? UiLayout::ScreenRectOf(viewport.get()) : Rect{0, 0, float(Screen::width), float(Screen::height)};
  float cx = at.x + at.width * 0.5f;
  // Only the spot's centre is tested, so a card cut by less than half keeps its model.
  bool inView = camera && at.width > 0 && cx >= view.x && cx <= view.x + view.width;
  model->SetActive(inView);
  if (!inView) return;
  // The model stands on the spot's lower edge and fills most of its height.
  Vector3 foot = camera->ScreenToWorldPoint({cx, at.y + at.height * 0.08f, distanceFromCamera});
  Vector3 head = camera->ScreenToWorldPoint({cx, at.y + at.height * 0.92f, distanceFromCamera});
  float height = Vector3::Distance(foot, head);
  model->transform.SetPosition(foot);
  // A model 2.2 units tall fits at scale 1; a span of 4.4 units gives scale 2.
  model->transform.localScale = Vector3::one() * (height / 2.2f);
  model->transform.Rotate({0, turnSpeed * Time::deltaTime, 0}, false);
}

static const bool registered = [] {
  Registry::Class<CharacterPedestal>("CharacterPedestal").Field("turnSpeed", &CharacterPedestal::turnSpeed);
  return true;
}();
