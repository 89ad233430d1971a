#pragma once
// A UI label (and, with `is3D`, a text in the world).
#include <string>

#include "platform/component.h"
#include "platform/math.h"

class Text : public Component {
 public:
  std::string text;
  Color color = Color::white();
  int fontSize = 28;
  bool is3D = false;
  std::optional<std::string> DisplayedText() const override { return text; }
};
