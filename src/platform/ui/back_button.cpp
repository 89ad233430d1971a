/*
 * Finds back buttons by building the UI layout afresh at the current screen size on each call, so
 * the answer follows the pages as they stand now rather than a kept list.
 */
#include "platform/ui/back_button.h"

#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/render/screen.h"
#include "platform/ui/button.h"
#include "platform/ui/ui_layout.h"

bool BackButton::PressTopmost() {
  // Nodes come in drawing order, so the last page with a back button is the one on top.
  std::vector<UiNode> nodes = UiLayout::Build(Screen::width, Screen::height);
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
    auto* back = it->object->GetComponent<BackButton>();
    if (!back || !back->enabled() || !back->button) continue;
    // The first usable one ends the search even if its button refuses the press, so a page
    // underneath never gets the key.
    return back->button->Press();
  }
  return false;
}

bool BackButton::AnyShown() {
  for (const UiNode& node : UiLayout::Build(Screen::width, Screen::height))
    if (auto* back = node.object->GetComponent<BackButton>(); back && back->enabled() && back->button) return true;
  return false;
}

static const bool registered = [] {
  Registry::Class<BackButton>("BackButton").Field("button", &BackButton::button);
  return true;
}();
