/*
 * Holds the value logic of sliders and drop-downs and registers the UI classes by name during
 * static initialisation. Both SetValue methods bring the value into range, return early if it is
 * unchanged, then store it and tell the listeners. Because of that early return, a listener that
 * sets the same value again does not start an endless loop.
 */
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

void Slider::SetValue(float v) {
  // The limits may be given in reverse: minValue 10 and maxValue 0 still clamp to 0 to 10.
  float lo = minValue < maxValue ? minValue : maxValue;
  float hi = minValue < maxValue ? maxValue : minValue;
  v = Mathf::Clamp(v, lo, hi);
  if (wholeNumbers) v = std::round(v);
  if (v == value) return;
  value = v;
  // A copy, so a listener may add or remove listeners while the loop runs.
  auto listeners = listeners_;
  for (auto& l : listeners) l(value);
}

float Slider::normalizedValue() const {
  // Equal limits would divide by zero. Reversed ones work: from 10 to 0, value 2.5 gives -7.5 /
  // -10 = 0.75.
  return maxValue == minValue ? 0 : Mathf::Clamp01((value - minValue) / (maxValue - minValue));
}

void Slider::SetNormalizedValue(float t) { SetValue(minValue + (maxValue - minValue) * Mathf::Clamp01(t)); }

void Dropdown::SetValue(int v) {
  int last = static_cast<int>(options.size()) - 1;
  // With three options, 5 becomes 2 and -1 becomes 0; an empty list gives 0.
  v = last < 0 ? 0 : (v < 0 ? 0 : (v > last ? last : v));
  if (v == value) return;
  value = v;
  auto listeners = listeners_;
  for (auto& l : listeners) {
    // A function receives the new value, a named operation only its target. A failed operation is
    // logged and the remaining listeners still run.
    if (l.fn) l.fn(value);
    else if (l.target && !Registry::CallByName(*l.target, l.op))
      Log::Error("Dropdown " + gameObject->name + ": operation " + l.op + " is not available");
  }
}

std::string Dropdown::CaptionText() const {
  // The options can shrink after a value was chosen, so the index is checked again here.
  return value >= 0 && value < static_cast<int>(options.size()) ? options[value] : "";
}

static const bool registered = [] {
  Registry::Class<Graphic>("Graphic").Field("color", &Graphic::color).Field("raycastTarget", &Graphic::raycastTarget);
  // `color` is inherited, so its member pointer has the base class's type; the cast turns it into
  // one of Image.
  Registry::Class<Image>("Image").Field("color", static_cast<Color Image::*>(&Image::color)).Field("sprite", &Image::sprite).Field("fillAmount", &Image::fillAmount);
  Registry::Class<Text>("Text").Field("color", static_cast<Color Text::*>(&Text::color)).Field("is3D", &Text::is3D);
  Registry::Class<RectTransform>("RectTransform");
  Registry::Class<Slider>("Slider")
      .Field("value", &Slider::value)
      .Field("minValue", &Slider::minValue)
      .Field("maxValue", &Slider::maxValue)
      .Field("interactable", &Slider::interactable)
      .Op("SetValue", &Slider::SetValue);
  Registry::Class<Dropdown>("Dropdown")
      .Field("value", &Dropdown::value)
      .Field("options", &Dropdown::options)
      .Field("expanded", &Dropdown::expanded)
      .Field("interactable", &Dropdown::interactable)
      .Op("SetValue", &Dropdown::SetValue)
      .Op("CaptionText", &Dropdown::CaptionText);
  Registry::Class<ScrollView>("ScrollView").Field("horizontal", &ScrollView::horizontal).Field("vertical", &ScrollView::vertical);
  return true;
}();
