#pragma once
// A pressable UI button. A press runs its listeners in order; a listener names an operation of
// a component (registered with Registry), optionally with one string argument — screens route
// their buttons through ButtonActions(name of the pressed button).
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

class Button : public Component {
 public:
  struct Listener {
    Ref<Component> target;
    std::string op;
    std::optional<std::string> arg;
    std::function<void()> fn;  // for listeners that are not registered operations
  };

  bool interactable = true;
  // Tints of the button's own graphic while the pointer is over it, holds it, or it is off.
  Color normalColor = Color::white();
  Color highlightedColor = {0.92f, 0.92f, 0.92f, 1};
  Color pressedColor = {0.75f, 0.75f, 0.75f, 1};
  Color disabledColor = {0.75f, 0.75f, 0.75f, 0.5f};

  void AddListener(Component* target, const std::string& op, std::optional<std::string> arg = std::nullopt);
  // Routes the press to target->ButtonActions(<this button's object name>).
  void AddButtonActions(Component* target);
  void AddListener(const std::string& label, std::function<void()> fn);
  void RemoveAllListeners() { listeners_.clear(); }
  const std::vector<Listener>& listeners() const { return listeners_; }

  // Presses the button as a player's click does; answers false when it is not pressable.
  bool Press();
  // Told of every press, before the button's listeners run (the run's recorder notes them).
  static inline std::function<void(const Button&)> pressed;
  bool IsPressable() const;
  // Whether a listener is bound to `op`, given as "Op" or "Class.Op".
  bool IsBoundTo(const std::string& op) const;

 private:
  std::vector<Listener> listeners_;
};
