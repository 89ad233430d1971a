#pragma once
// Layout of a UI element inside its parent's rectangle, in canvas units:
//   - anchorMin / anchorMax: fractions of the parent's rectangle the element is pinned to
//     (equal: a fixed-size element; apart: it stretches with the parent);
//   - sizeDelta: the element's size minus the anchors' span (its size when the anchors meet);
//   - pivot: the point of the element (fractions of its size) that is placed and scaled about;
//   - the anchored position is the transform's localPosition (x, y): the pivot's offset from
//     the anchors' reference point, so position tweens move UI too. localScale scales the
//     element and its children about the pivot.
// A UI object without a RectTransform fills its parent.
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/ui/rect.h"

class RectTransform : public Component {
 public:
  Vector2 anchorMin = {0.5f, 0.5f};
  Vector2 anchorMax = {0.5f, 0.5f};
  Vector2 pivot = {0.5f, 0.5f};
  Vector2 sizeDelta = {100, 100};

  Vector2 anchoredPosition() const;
  void SetAnchoredPosition(const Vector2& p);
  // A fixed-size element at `position` from the anchor point `anchor` (also its pivot).
  void Place(const Vector2& anchor, const Vector2& position, const Vector2& size);
  // Stretched over the parent, inset by the margins.
  void Stretch(float left = 0, float bottom = 0, float right = 0, float top = 0);

  // The element's rectangle in its own frame given its parent's size (pivot at the origin).
  Rect LocalRect(const Vector2& parentSize) const;
  // Where the pivot sits in the parent's frame (origin at the parent's lower-left corner).
  Vector2 PivotInParent(const Vector2& parentSize) const;
};
