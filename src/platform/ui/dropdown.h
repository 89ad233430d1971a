#pragma once
// A drop-down list: shows the selected option; a press opens the list of options below it and
// a press on an option selects it. SetValue (or picking an option) tells the listeners.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

class Dropdown : public Component {
 public:
  std::vector<std::string> options;
  int value = 0;
  bool interactable = true;
  bool expanded = false;  // the option list is open
  int fontSize = 26;
  Color color = {0.95f, 0.95f, 0.95f, 1};
  Color textColor = {0.1f, 0.1f, 0.1f, 1};
  Color highlightColor = {0.75f, 0.85f, 1.0f, 1};

  void SetValue(int v);  // clamped to the options
  std::string CaptionText() const;  // the selected option, "" when there are none
  void Show() { if (interactable) expanded = true; }
  void Hide() { expanded = false; }
  void AddListener(std::function<void(int)> fn) { listeners_.push_back({nullptr, "", std::move(fn)}); }
  // Calls the registered operation `op` (no arguments) of `target` after each change.
  void AddListener(Component* target, const std::string& op) { listeners_.push_back({Ref<Component>(target), op, nullptr}); }

 private:
  struct Listener {
    Ref<Component> target;
    std::string op;
    std::function<void(int)> fn;
  };
  std::vector<Listener> listeners_;
};
