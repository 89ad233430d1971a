#pragma once
// A scrolling window onto a larger `content` (a child with its own RectTransform): the
// content is clipped to this element's rectangle and moves with a drag or the mouse wheel,
// never past its edges. Presses that turn into drags scroll instead of pressing buttons.
#include "platform/core/component.h"
#include "platform/core/object.h"

class GameObject;

class ScrollView : public Component {
 public:
  Ref<GameObject> content;
  bool horizontal = false;
  bool vertical = true;
  float scrollSensitivity = 40;  // canvas units per wheel notch
};
