/*
 * Paints into an RGBA byte image and an array of depths of the same size, both set up by the
 * constructor. Triangle, Line and Fill put their pixels down through Plot, which clips to the
 * picture and blends, so shapes may run off the edge; Text turns its letters into Fill rectangles.
 * Only Triangle tests and stores depths. The other shapes paint over whatever is there, so draw
 * them after the triangles they should cover.
 */
#include "platform/render/soft_canvas.h"

#include <stb/stb_easy_font.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Clamps before scaling, so a value outside 0 to 1 cannot wrap round in the byte: 1.2 gives 255,
// and 0.5 gives 127.5, rounded to 128.
uint8_t Byte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

}  // namespace

SoftCanvas::SoftCanvas(int width, int height, const Color& paper) {
  image_.width = std::max(1, width);
  image_.height = std::max(1, height);
  image_.rgba.resize(std::size_t(image_.width) * image_.height * 4);
  for (std::size_t i = 0; i < image_.rgba.size(); i += 4) {
    image_.rgba[i] = Byte(paper.r);
    image_.rgba[i + 1] = Byte(paper.g);
    image_.rgba[i + 2] = Byte(paper.b);
    image_.rgba[i + 3] = 255;
  }
  // Minus infinity is farther than any finite depth, so the first triangle over a pixel shows.
  depth_.assign(std::size_t(image_.width) * image_.height, -std::numeric_limits<float>::infinity());
}

// Black at alpha 0.25 over white leaves 0.75 in each channel, stored as 191. The alpha byte is not
// touched: the paper set it to 255 and the picture stays opaque.
void SoftCanvas::Plot(int x, int y, const Color& c) {
  if (x < 0 || y < 0 || x >= image_.width || y >= image_.height) return;
  uint8_t* p = &image_.rgba[(std::size_t(y) * image_.width + x) * 4];
  float a = std::clamp(c.a, 0.0f, 1.0f);
  p[0] = Byte(c.r * a + p[0] / 255.0f * (1 - a));
  p[1] = Byte(c.g * a + p[1] / 255.0f * (1 - a));
  p[2] = Byte(c.b * a + p[2] / 255.0f * (1 - a));
}

void SoftCanvas::Triangle(const Vector3& a, const Vector3& b, const Vector3& c, const Color& colour) {
  float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
  // Slivers and non-finite corners stop here, before the division by `area` and the conversions to
  // int.
  if (std::fabs(area) < 1e-9f || !std::isfinite(area)) return;
  int x0 = std::max(0, int(std::floor(std::min({a.x, b.x, c.x}))));
  int x1 = std::min(image_.width - 1, int(std::ceil(std::max({a.x, b.x, c.x}))));
  int y0 = std::max(0, int(std::floor(std::min({a.y, b.y, c.y}))));
  int y1 = std::min(image_.height - 1, int(std::ceil(std::max({a.y, b.y, c.y}))));
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      // Pixel centres inside the triangle, whichever way it winds.
      float px = x + 0.5f, py = y + 0.5f;
      // Each weight is a sub-triangle's signed area over the whole's. Both change sign together
      // with the winding, so inside is positive either way.
      float w0 = ((b.x - px) * (c.y - py) - (b.y - py) * (c.x - px)) / area;
      float w1 = ((c.x - px) * (a.y - py) - (c.y - py) * (a.x - px)) / area;
      float w2 = 1 - w0 - w1;
      if (w0 < 0 || w1 < 0 || w2 < 0) continue;
      float z = w0 * a.z + w1 * b.z + w2 * c.z;
      float& d = depth_[std::size_t(y) * image_.width + x];
      // At equal depth the later triangle wins.
      if (z < d) continue;
      d = z;
      Plot(x, y, {colour.r, colour.g, colour.b, 1});
    }
}

void SoftCanvas::Line(Vector2 a, Vector2 b, const Color& colour, float thickness) {
  float length = std::hypot(b.x - a.x, b.y - a.y);
  int steps = std::max(1, int(std::ceil(length)));
  // Pixels added on each side of the centre: thickness 1 gives 0, a single pixel; thickness 3
  // gives 1, a 3 by 3 square at each step.
  int half = std::max(0, int(thickness * 0.5f));
  for (int i = 0; i <= steps; ++i) {
    float t = float(i) / steps;
    int x = int(std::floor(a.x + (b.x - a.x) * t)), y = int(std::floor(a.y + (b.y - a.y) * t));
    for (int dy = -half; dy <= half; ++dy)
      for (int dx = -half; dx <= half; ++dx) Plot(x + dx, y + dy, colour);
  }
}

void SoftCanvas::Fill(float x0, float y0, float x1, float y1, const Color& colour) {
  for (int y = std::max(0, int(std::floor(y0))); y < std::min(image_.height, int(std::ceil(y1))); ++y)
    for (int x = std::max(0, int(std::floor(x0))); x < std::min(image_.width, int(std::ceil(x1))); ++x) Plot(x, y, colour);
}

void SoftCanvas::Text(float x, float y, const std::string& text, float scale, const Color& colour) {
  // The font's quads, four vertices of 16 bytes each (x, y, z and a colour).
  std::vector<float> quads(text.size() * 70 + 250);
  // The font's functions take a non-const char pointer, hence the copy.
  std::string copy = text;
  unsigned char rgba[4] = {255, 255, 255, 255};
  int count = stb_easy_font_print(0, 0, copy.data(), rgba, quads.data(), int(quads.size() * sizeof(float)));
  for (int q = 0; q < count; ++q) {
    // Sixteen floats a quad, four to a vertex: 0 and 1 are the first corner, 8 and 9 the one
    // opposite.
    const float* v = quads.data() + q * 16;
    float qx0 = v[0], qy0 = v[1], qx1 = v[8], qy1 = v[9];
    Fill(x + qx0 * scale, y + qy0 * scale, x + qx1 * scale, y + qy1 * scale, colour);
  }
}

float SoftCanvas::TextWidth(const std::string& text, float scale) {
  std::string copy = text;
  return stb_easy_font_width(copy.data()) * scale;
}
