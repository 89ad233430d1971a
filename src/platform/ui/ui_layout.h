#pragma once
// Lays out every active canvas for a screen size: each UI element's rectangle in screen pixels
// (y up from the bottom, as pointer positions), its opacity, whether it takes pointer input,
// and the clip rectangle of the scroll views around it. The painter draws these nodes in order
// and the event system hit-tests them back to front, so what is drawn is what is pressed.
#include <vector>

#include "platform/ui/rect.h"

class Canvas;
class GameObject;

struct UiNode {
  GameObject* object = nullptr;
  int parent = -1;        // index of the parent node, -1 for a canvas
  Rect rect;              // screen pixels
  float scale = 1;        // screen pixels per canvas unit here (canvas scale times local scales)
  float alpha = 1;        // product of the CanvasGroups above
  bool interactable = true;
  bool blocksRaycasts = true;
  Rect clip;              // drawing and hits are limited to this
};

class UiLayout {
 public:
  // `includeHidden` also lays out the hidden elements, where they would stand when shown.
  static std::vector<UiNode> Build(int screenWidth, int screenHeight, bool includeHidden = false);
  // The element's rectangle on the current screen, or an empty rect when it is not laid out.
  static Rect ScreenRectOf(const GameObject* obj);
  // Puts `obj`, and each of its parents inside its canvas, last among its siblings: what is
  // shown this way is drawn over everything shown before it on that canvas and takes the clicks.
  static void BringToFront(GameObject& obj);
};
