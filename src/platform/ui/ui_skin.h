#pragma once
// The one visual style of every screen, read from assets/ui_skin.json: rounded panels and buttons
// with a soft drop shadow, a light top edge and a thin outline; buttons sink and darken while
// pressed; a bold display font for titles, numbers and captions, a body font for the rest; and
// the icons an Image names as its sprite: "icon/cash", "icon/video", "icon/lock". Screens pick
// the style up by being drawn; none of them styles itself.
#include <string>

#include "platform/core/math.h"

struct UiSkin {
  std::string displayFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
  std::string bodyFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  int displayFromSize = 34;  // texts this big and button captions use the display font
  float panelRadius = 18;
  float buttonRadius = 16;
  float shadowOffset = 5;
  Color shadowColor = {0, 0, 0.05f, 0.35f};
  Color outlineColor = {1, 1, 1, 0.18f};
  float highlight = 0.16f;  // how much lighter the top half is
  float pressedDepth = 4;
  float pressedDarken = 0.78f;
  Color textShadowColor = {0, 0, 0, 0.45f};

  static const UiSkin& Get();  // loaded once; a missing or bad file keeps these defaults (logged)
  static bool IsIcon(const std::string& sprite) { return sprite.rfind("icon/", 0) == 0; }
};
