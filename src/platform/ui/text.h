#pragma once
// A UI label (and, with `is3D`, a text in the world). Labels wrap within their rectangle and
// do not catch pointer presses unless asked to, so a caption never hides its button.
#include <optional>
#include <string>

#include "platform/core/math.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text_anchor.h"

class Text : public Graphic {
 public:
  Text() { raycastTarget = false; }
  std::string text;
  bool translatable = true;  // false for a text no language changes (a player's name)
  int fontSize = 28;  // canvas units
  bool is3D = false;
  TextAnchor alignment = TextAnchor::UpperLeft;
  float characterSize = 1.0f;  // a 3D text's line height in metres, times its object's scale
  std::optional<std::string> DisplayedText() const override { return text; }
};
