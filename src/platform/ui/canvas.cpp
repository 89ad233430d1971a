#include "platform/ui/canvas.h"

#include <cmath>

#include "platform/core/registry.h"

float Canvas::ScaleFactor(int w, int h) const {
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || w <= 0 || h <= 0) return 1;
  // Blended in log space so a window twice as wide and half as high keeps the same scale.
  float lw = std::log2(float(w) / referenceResolution.x);
  float lh = std::log2(float(h) / referenceResolution.y);
  float m = Mathf::Clamp01(matchWidthOrHeight);
  return std::exp2(lw + (lh - lw) * m);
}

static const bool registered = [] {
  Registry::Class<Canvas>("Canvas").Field("sortingOrder", &Canvas::sortingOrder).Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
  Registry::Class<CanvasGroup>("CanvasGroup")
      .Field("alpha", &CanvasGroup::alpha)
      .Field("interactable", &CanvasGroup::interactable)
      .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
  return true;
}();
