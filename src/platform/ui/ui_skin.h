#pragma once
// The one visual style of every screen, read from assets/ui/skin.json: the palette and the two
// text sizes the screens are built with; rounded panels and buttons with a soft drop shadow, a
// light top edge and a thin outline; buttons sink and darken while pressed; a bold display font
// for titles, numbers and captions, a body font for the rest; and the icons an Image names as
// its sprite: "icon/cash", "icon/video", "icon/lock". The painter draws the shapes and fonts
// itself; screens take their colours and sizes from the palette.
#include <string>

#include "platform/core/math.h"
#include "platform/core/value.h"

// The screens' colours and text sizes (canvas units, 1280x720 reference).
struct UiPalette {
  Color backdrop{0.07f, 0.1f, 0.18f, 1};
  Color panel{0.12f, 0.16f, 0.28f, 0.95f};
  Color dim{0, 0, 0, 0.6f};
  Color primary{0.95f, 0.55f, 0.1f, 1};   // the way on: play, choose, claim
  Color green{0.2f, 0.7f, 0.3f, 1};       // buy, confirm
  Color blue{0.2f, 0.45f, 0.9f, 1};       // side trips: settings, help, share
  Color grey{0.45f, 0.45f, 0.5f, 1};      // back, close
  Color highlight{1, 0.85f, 0.2f, 1};     // selection frames, chosen settings
  Color text{1, 1, 1, 1};
  Color muted{0.75f, 0.8f, 0.9f, 1};
  int titleSize = 56;
  int bodySize = 30;
};

struct UiSkin {
  UiPalette palette;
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
  // The skin of a skin document: what it lacks or gets wrong keeps the built-in look.
  static UiSkin Read(const Value& document);
  static bool IsIcon(const std::string& sprite) { return sprite.rfind("icon/", 0) == 0; }
};
