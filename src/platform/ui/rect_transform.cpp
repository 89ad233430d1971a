/*
 * Turns anchors, pivot and size into a rectangle and a pivot position, keeping the anchored
 * position in the transform itself so there is no second copy to synchronise.
 */
#include "platform/ui/rect_transform.h"

#include "platform/core/game_object.h"

Vector2 RectTransform::anchoredPosition() const { return {transform().localPosition.x, transform().localPosition.y}; }

void RectTransform::SetAnchoredPosition(const Vector2& p) {
  transform().localPosition.x = p.x;
  transform().localPosition.y = p.y;
}

void RectTransform::Place(const Vector2& anchor, const Vector2& position, const Vector2& size) {
  anchorMin = anchorMax = pivot = anchor;
  sizeDelta = size;
  SetAnchoredPosition(position);
}

void RectTransform::Stretch(float left, float bottom, float right, float top) {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  pivot = {0.5f, 0.5f};
  // Margins left 10 and right 30 in a parent 200 wide give a sizeDelta of -40, so a width of 160,
  // and an offset of -10. The pivot lands at 90 and the edges at 10 and 170.
  sizeDelta = {-(left + right), -(bottom + top)};
  SetAnchoredPosition({(left - right) * 0.5f, (bottom - top) * 0.5f});
}

Rect RectTransform::LocalRect(const Vector2& parentSize) const {
  float w = (anchorMax.x - anchorMin.x) * parentSize.x + sizeDelta.x;
  float h = (anchorMax.y - anchorMin.y) * parentSize.y + sizeDelta.y;
  return {-pivot.x * w, -pivot.y * h, w, h};
}

Vector2 RectTransform::PivotInParent(const Vector2& parentSize) const {
  float ax0 = anchorMin.x * parentSize.x, ax1 = anchorMax.x * parentSize.x;
  float ay0 = anchorMin.y * parentSize.y, ay1 = anchorMax.y * parentSize.y;
  Vector2 ref{ax0 + (ax1 - ax0) * pivot.x, ay0 + (ay1 - ay0) * pivot.y};
  return ref + anchoredPosition();
}
