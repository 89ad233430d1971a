#pragma once
// The root of a screen's UI. Its rectangle is the whole screen; it is laid out at
// `referenceResolution` and scaled to the window, matching the width (0), the height (1) or a
// blend of both (`matchWidthOrHeight`), so a 1280x720 layout fills any window. Canvases draw
// over the world in `sortingOrder`, then hierarchy order. A scene-root object named "Canvas"
// without this component is a canvas with the default settings.
#include "platform/core/component.h"
#include "platform/core/math.h"

class Canvas : public Component {
 public:
  Vector2 referenceResolution = {1280, 720};
  float matchWidthOrHeight = 0.5f;
  int sortingOrder = 0;

  // Screen pixels per canvas unit on a screen of that size.
  float ScaleFactor(int screenWidth, int screenHeight) const;
};

// Opacity and interaction switch for a whole branch of the UI (fades, disabled pages).
class CanvasGroup : public Component {
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
};
