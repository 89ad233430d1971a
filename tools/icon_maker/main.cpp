// jexaro_icon_maker SIZE OUT.png: draws the game's application icon at SIZE x SIZE pixels.
// A rounded tile of evening sky over a green hill, an orange kicker ramp and a red toy car in
// the air above it, drawn from shapes in unit coordinates so every size is the same picture;
// each pixel averages a 4 x 4 grid of samples for smooth edges.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Colour {
  float r, g, b, a;
};

Colour Mix(Colour a, Colour b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Paints one sample at (x, y), both from 0 to 1 with y downwards; alpha 0 outside the tile.
Colour Sample(float x, float y) {
  // The tile: a square with rounded corners and a small margin.
  const float m = 0.04f, r = 0.2f;
  float cx = std::clamp(x, m + r, 1 - m - r), cy = std::clamp(y, m + r, 1 - m - r);
  if (std::hypot(x - cx, y - cy) > r) return {0, 0, 0, 0};

  // Sky: deep blue overhead to pale at the horizon, a warm sun low on the right.
  Colour c = Mix({0.12f, 0.36f, 0.85f, 1}, {0.75f, 0.9f, 1.0f, 1}, std::clamp(y / 0.7f, 0.f, 1.f));
  if (std::hypot(x - 0.76f, y - 0.28f) < 0.11f) c = {1.0f, 0.86f, 0.35f, 1};
  // The hill the ramp stands on.
  float hill = 0.74f + 0.05f * std::cos((x - 0.3f) * 5.0f);
  if (y > hill) c = Mix({0.36f, 0.78f, 0.3f, 1}, {0.2f, 0.55f, 0.2f, 1}, std::clamp((y - hill) / 0.25f, 0.f, 1.f));
  // The kicker: a wedge rising to the right from the hill, with a dark lip.
  if (x > 0.1f && x < 0.5f) {
    float top = 0.78f - (x - 0.1f) * 0.55f;
    if (y > top && y < 0.82f) c = (y < top + 0.035f) ? Colour{0.55f, 0.25f, 0.08f, 1} : Colour{1.0f, 0.55f, 0.12f, 1};
  }
  // The car in the air, nose up: body, cabin with a window, two wheels.
  float angle = -0.35f, ca = std::cos(angle), sa = std::sin(angle);
  float lx = (x - 0.64f) * ca + (y - 0.5f) * sa, ly = -(x - 0.64f) * sa + (y - 0.5f) * ca;
  auto inBox = [&](float x0, float y0, float x1, float y1) { return lx > x0 && lx < x1 && ly > y0 && ly < y1; };
  if (inBox(-0.2f, -0.1f, 0.06f, -0.02f) || inBox(-0.17f, -0.09f, 0.04f, -0.03f)) c = {0.85f, 0.93f, 1.0f, 1};
  if (inBox(-0.15f, -0.085f, 0.0f, -0.03f) && !(lx > -0.085f && lx < -0.07f)) c = {0.3f, 0.55f, 0.8f, 1};
  if (inBox(-0.2f, -0.1f, 0.06f, -0.02f) && !inBox(-0.15f, -0.085f, 0.0f, -0.03f)) c = {0.88f, 0.12f, 0.12f, 1};
  if (inBox(-0.26f, -0.03f, 0.2f, 0.06f)) c = {0.9f, 0.14f, 0.14f, 1};
  for (float wx : {-0.16f, 0.11f}) {
    float d = std::hypot(lx - wx, ly - 0.07f);
    if (d < 0.06f) c = d < 0.028f ? Colour{0.8f, 0.8f, 0.82f, 1} : Colour{0.1f, 0.1f, 0.12f, 1};
  }
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: jexaro_icon_maker SIZE OUT.png\n");
    return 2;
  }
  int size = std::atoi(argv[1]);
  if (size < 8 || size > 1024) {
    std::fprintf(stderr, "jexaro_icon_maker: SIZE must be from 8 to 1024, got '%s'\n", argv[1]);
    return 2;
  }
  const int grid = 4;
  std::vector<unsigned char> rgba(std::size_t(size) * size * 4);
  for (int py = 0; py < size; ++py)
    for (int px = 0; px < size; ++px) {
      float r = 0, g = 0, b = 0, a = 0;
      for (int sy = 0; sy < grid; ++sy)
        for (int sx = 0; sx < grid; ++sx) {
          Colour c = Sample((px + (sx + 0.5f) / grid) / size, (py + (sy + 0.5f) / grid) / size);
          r += c.r * c.a, g += c.g * c.a, b += c.b * c.a, a += c.a;
        }
      unsigned char* out = &rgba[(std::size_t(py) * size + px) * 4];
      // Colours are averaged weighted by coverage, so the tile's edge does not darken.
      out[0] = a > 0 ? static_cast<unsigned char>(std::lround(255 * r / a)) : 0;
      out[1] = a > 0 ? static_cast<unsigned char>(std::lround(255 * g / a)) : 0;
      out[2] = a > 0 ? static_cast<unsigned char>(std::lround(255 * b / a)) : 0;
      out[3] = static_cast<unsigned char>(std::lround(255 * a / (grid * grid)));
    }
  if (!stbi_write_png(argv[2], size, size, 4, rgba.data(), size * 4)) {
    std::fprintf(stderr, "jexaro_icon_maker: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
