/*
 * Keeps a 3D model lined up with a card of the 2D interface. Each late update reads the driver's
 * unlock key, finds the card's rectangle in the laid-out screen and turns two screen points into
 * world positions that give the model its place and size. Colours are touched only when the lock
 * state changes.
 */
#include "front_end/character_pedestal.h"

#include <string>

#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/core/time.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/screen.h"
#include "platform/storage/prefs.h"
#include "platform/ui/ui_layout.h"

void CharacterPedestal::LateUpdate() {
  if (!model || !spot) return;
  // Character 0 skips the lookup and is never locked; for the others a stored value other than 1
  // means locked.
  bool locked = character > 0 && Prefs::GetInt("CharUnlocked" + std::to_string(character)) != 1;
  if (locked != dimmed_) Dim(locked);
  if (lockTag) lockTag->SetActive(locked);
  Camera* camera = Camera::main();
  // One layout of the screen gives both the card's and the strip's place.
  Rect at, view{0, 0, float(Screen::width), float(Screen::height)};
  if (spot->activeInHierarchy())
    for (const UiNode& n : UiLayout::Build(Screen::width, Screen::height)) {
      if (n.object == spot.get()) at = n.rect;
      if (viewport && n.object == viewport.get()) view = n.rect;
    }
  float cx = at.x + at.width * 0.5f;
  // The card's centre decides: with a view from x 100 to 900, a centre at 899 shows the model and
  // one at 901 hides it.
  bool inView = camera && at.width > 0 && cx >= view.x && cx <= view.x + view.width;
  if (model->activeSelf() != inView) model->SetActive(inView);
  if (!inView) return;
  // The model stands on the spot's lower edge and fills most of its height.
  Vector3 foot = camera->ScreenToWorldPoint({cx, at.y + at.height * 0.08f, distanceFromCamera});
  Vector3 head = camera->ScreenToWorldPoint({cx, at.y + at.height * 0.92f, distanceFromCamera});
  float height = Vector3::Distance(foot, head);
  model->transform.SetPosition(foot);
  // The scale follows the measured span: 2.2 world units give scale 1, and 4.4 give 2.
  model->transform.localScale = Vector3::one() * (height / 2.2f);
  model->transform.Rotate({0, turnSpeed * Time::deltaTime, 0}, false);
}

void CharacterPedestal::Dim(bool on) {
  std::vector<MeshRenderer*> parts = model->GetComponentsInChildren<MeshRenderer>(true);
  // The first call always dims, as dimmed_ starts false, so the colours saved here are the
  // undimmed ones.
  if (lit_.size() != parts.size()) {
    lit_.clear();
    for (MeshRenderer* part : parts) lit_.push_back(part->material.color);
  }
  for (std::size_t k = 0; k < parts.size(); ++k) {
    Color c = lit_[k];
    // Working from the saved colour keeps repeated dimming from adding up: at 0.35 a red of 0.8
    // becomes 0.28, and alpha stays.
    if (on) c = {c.r * dimming, c.g * dimming, c.b * dimming, c.a};
    parts[k]->material.color = c;
  }
  dimmed_ = on;
}

static const bool registered = [] {
  Registry::Class<CharacterPedestal>("CharacterPedestal")
      .Field("turnSpeed", &CharacterPedestal::turnSpeed)
      .Field("character", &CharacterPedestal::character)
      .Field("model", &CharacterPedestal::model)
      .Op("dimmed", &CharacterPedestal::dimmed);
  return true;
}();
