/*
 * Gathers labels in one list shared by the whole process. RunPass empties it and calls OnGUI on
 * each active drawer, which appends through Label; readers then see that pass's labels until the
 * next one.
 */
#include "platform/ui/gui.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"

namespace {
std::vector<GuiLabel>& Labels() {
  static std::vector<GuiLabel> labels;
  return labels;
}
}  // namespace

void GUI::Label(const Rect& position, const std::string& text, const GUIStyle& style) {
  Labels().push_back({position, text, style});
}

void GUI::RunPass() {
  Labels().clear();
  std::vector<Ref<GuiBehaviour>> drawers;
  for (GuiBehaviour* b : GameObject::AllComponentsOfType<GuiBehaviour>())
    if (b->isActiveAndEnabled() && !b->gameObject->IsBeingDestroyed() && b->gameObject->activeInHierarchy())
      drawers.emplace_back(b);
  for (auto& d : drawers) {
    if (!d) continue;
    // One drawer's exception is logged and the rest still run; labels it added before throwing
    // stay in the list.
    try {
      d->OnGUI();
    } catch (const std::exception& e) {
      Log::Error("OnGUI of " + d->gameObject->name + " failed: " + e.what());
    }
  }
}

const std::vector<GuiLabel>& GUI::labels() { return Labels(); }
