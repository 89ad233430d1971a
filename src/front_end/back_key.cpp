#include "front_end/back_key.h"

#include "platform/core/input.h"
#include "platform/core/registry.h"
#include "platform/ui/button.h"

void BackKey::Update() {
  if (!Input::GetKeyDown("Escape")) return;
  // The screen's back key is its own, pressable button or not.
  Input::UseKeyDown("Escape");
  for (auto& button : buttons)
    if (button && button->IsPressable()) {
      button->Press();
      return;
    }
}

static const bool registered = [] {
  Registry::Class<BackKey>("BackKey").Field("buttons", &BackKey::buttons);
  return true;
}();
