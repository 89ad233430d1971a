#pragma once
// A picture drawn in software, for tools that draw without a window (a ramp's plan and side
// view): flat-coloured triangles with a depth test, lines, filled rectangles and a small
// built-in font. Coordinates are pixels from the top left; a triangle's z is its depth, the
// larger the nearer.
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/image_file.h"

class SoftCanvas {
 public:
  SoftCanvas(int width, int height, const Color& paper);

  int width() const { return image_.width; }
  int height() const { return image_.height; }
  const Pixels& pixels() const { return image_; }

  void Triangle(const Vector3& a, const Vector3& b, const Vector3& c, const Color& colour);
  void Line(Vector2 a, Vector2 b, const Color& colour, float thickness = 1);
  void Fill(float x0, float y0, float x1, float y1, const Color& colour);
  // Text with its top left at (x, y); `scale` 1 is about 7 pixels tall.
  void Text(float x, float y, const std::string& text, float scale, const Color& colour);
  static float TextWidth(const std::string& text, float scale);

 private:
  void Plot(int x, int y, const Color& colour);
  Pixels image_;
  std::vector<float> depth_;
};
