#pragma once
// Menus driven by the keys or a pad. The arrow keys and the pad's d-pad move a focus between
// the buttons a pointer could press right now (shown, interactable, not covered by a popup or a
// page drawn over them), to the nearest one in that screen direction; Return, the keypad's Enter
// and the pad's A press the focused button. The focus is hidden until such a key is used: the
// first one shows it (on the button under the pointer, else the one focused last, else the
// topmost page's DefaultButton, else the first button drawn) without moving or pressing, and it hides
// again when the mouse moves. Keys it answers are used up for the frame, so the pad's A does not
// also get the player into a vehicle. Buttons under PlayControls are never focused: there the
// keys and the pad play the game.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/ui/ui_layout.h"

class Button;

// The on-screen controls of the play itself (a run's pause button, the lock panel's DRIVE):
// the menu focus keeps off every button under this object.
class PlayControls : public Component {};

// Where a page's focus starts when the keys first reach the page: the first of `buttons` that
// the focus may land on (a page with a resume button for each of its uses names both).
class DefaultButton : public Component {
 public:
  std::vector<Ref<Button>> buttons;
};

class FocusNavigator : public EngineSystem {
 public:
  FocusNavigator();
  ~FocusNavigator() override;
  FocusNavigator(const FocusNavigator&) = delete;
  FocusNavigator& operator=(const FocusNavigator&) = delete;
  static FocusNavigator* current();  // the live navigator, or null

  void BeginFrame() override;

  // The focused button while the focus is shown, else null.
  Button* focused() const;
  // The buttons the focus may land on, in drawing order.
  static std::vector<Button*> Reachable(const std::vector<UiNode>& nodes);

 private:
  Button* StartingButton(const std::vector<UiNode>& nodes, const std::vector<Button*>& reachable) const;
  Button* Neighbour(const std::vector<UiNode>& nodes, const std::vector<Button*>& reachable, const Vector2& direction) const;

  Ref<Button> focus_;
  bool shown_ = false;
  bool mouseKnown_ = false;
  Vector2 mouse_;
};
