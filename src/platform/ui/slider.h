#pragma once
// A horizontal slider from minValue (left) to maxValue (right). Dragging it, or SetValue,
// moves the value and tells the listeners; writing `value` directly does not.
#include <functional>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"

class Slider : public Component {
 public:
  float minValue = 0;
  float maxValue = 1;
  float value = 0;
  bool wholeNumbers = false;
  bool interactable = true;
  Color backgroundColor = {0.2f, 0.2f, 0.25f, 1};
  Color fillColor = {0.3f, 0.75f, 1.0f, 1};
  Color handleColor = Color::white();

  void SetValue(float v);
  float normalizedValue() const;
  void SetNormalizedValue(float t);
  void AddListener(std::function<void(float)> fn) { listeners_.push_back(std::move(fn)); }

 private:
  std::vector<std::function<void(float)>> listeners_;
};
