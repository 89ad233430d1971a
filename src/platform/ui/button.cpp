/*
 * Keeps a button's listeners and runs them on a press. A listener holds either a function, called
 * directly, or a component with an operation name that Registry looks up at press time, so a wrong
 * name shows up only then, as a logged error.
 */
#include "platform/ui/button.h"

#include "platform/audio/audio_device.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/ui/text.h"

void Button::AddListener(Component* target, const std::string& op, std::optional<std::string> arg) {
  listeners_.push_back({Ref<Component>(target), op, std::move(arg), nullptr});
}

void Button::AddButtonActions(Component* target) {
  listeners_.push_back({Ref<Component>(target), "ButtonActions", std::nullopt, nullptr});
  // The name is copied now, so renaming the object later does not change the argument sent.
  listeners_.back().arg = gameObject ? gameObject->name : "";
}

void Button::AddListener(const std::string& label, std::function<void()> fn) {
  listeners_.push_back({nullptr, label, std::nullopt, std::move(fn)});
}

bool Button::IsPressable() const { return interactable && enabled() && gameObject && gameObject->activeInHierarchy(); }

bool Button::Press() {
  if (!IsPressable()) return false;
  if (pressed) pressed(*this);
  AudioDevice::Current().Play("synth/click", 0.5f, false);
  auto listeners = listeners_;  // a listener may rewire the button
  for (auto& l : listeners) {
    if (l.fn) {
      l.fn();
      continue;
    }
    // A listener whose target reference is empty is skipped and the rest still run.
    if (!l.target) continue;
    Value::List args;
    if (l.arg) args.push_back(*l.arg);
    if (!Registry::CallByName(*l.target, l.op, args))
      Log::Error("Button " + gameObject->name + ": operation " + l.op + " is not available");
  }
  return true;
}

// Tries the bare name first, then "Class.Op" for the class names Registry gives for the target. A
// function listener has no target, so only its label can match.
bool Button::IsBoundTo(const std::string& op) const {
  for (auto& l : listeners_) {
    if (l.op == op) return true;
    if (!l.target) continue;
    for (auto& cls : Registry::ClassNamesOf(l.target.get()))
      if (cls + "." + l.op == op) return true;
  }
  return false;
}

static const bool registered = [] {
  Registry::Class<Text>("Text").Field("text", &Text::text).Field("fontSize", &Text::fontSize);
  Registry::Class<Button>("Button").Field("interactable", &Button::interactable).Op("Press", &Button::Press);
  return true;
}();
