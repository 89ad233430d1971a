#pragma once
// An axis-aligned rectangle: position of its lower-left corner (UI, y up) or upper-left corner
// (immediate-mode GUI, y down), and its size.
#include "platform/core/math.h"

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  constexpr Rect() = default;
  constexpr Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
  float xMax() const { return x + width; }
  float yMax() const { return y + height; }
  Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  bool Contains(const Vector2& p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
  Rect Intersect(const Rect& o) const {
    float x0 = x > o.x ? x : o.x, y0 = y > o.y ? y : o.y;
    float x1 = xMax() < o.xMax() ? xMax() : o.xMax(), y1 = yMax() < o.yMax() ? yMax() : o.yMax();
    return {x0, y0, x1 > x0 ? x1 - x0 : 0, y1 > y0 ? y1 - y0 : 0};
  }
  bool operator==(const Rect&) const = default;
};
