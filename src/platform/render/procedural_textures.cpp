/*
 * Paints the built-in textures texel by texel from hashed noise and simple arithmetic on the
 * coordinates, so a name gives the same picture on each run. Paint picks the pattern by exact
 * name, and Fill runs that pattern's function over a square image. Pattern sizes divide the image
 * evenly, which lets opposite edges meet when the texture repeats.
 */
#include "platform/render/procedural_textures.h"

#include <cmath>
#include <cstdint>
#include <functional>

namespace {

// Hash noise in 0..1, the same for the same texel.
float Noise(int x, int y, uint32_t seed) {
  // Unsigned arithmetic wraps on overflow, which the mixing relies on.
  uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return float((h ^ (h >> 16)) & 0xffff) / 65535.0f;
}

// Smooth value noise over a grid of `cell` texels that wraps at `size`.
float Smooth(int x, int y, int cell, int size, uint32_t seed) {
  // `size` must be a multiple of `cell`, or the grid would not close at the edge.
  int cells = size / cell;
  float fx = float(x) / cell, fy = float(y) / cell;
  int x0 = int(fx), y0 = int(fy);
  float tx = fx - x0, ty = fy - y0;
  // Easing flattens the slope at grid points, hiding the cell borders: 0.25 becomes about 0.16.
  tx = tx * tx * (3 - 2 * tx), ty = ty * ty * (3 - 2 * ty);
  // The modulo makes the last cell blend into the first: with 16 cells, column 16 reads column 0.
  auto n = [&](int a, int b) { return Noise(a % cells, b % cells, seed); };
  float top = n(x0, y0) + (n(x0 + 1, y0) - n(x0, y0)) * tx;
  float bottom = n(x0, y0 + 1) + (n(x0 + 1, y0 + 1) - n(x0, y0 + 1)) * tx;
  return top + (bottom - top) * ty;
}

void Fill(Pixels& out, int size, const std::function<void(int, int, float rgb[3])>& texel) {
  out.width = out.height = size;
  // Filling with 255 makes the image opaque, as the loop writes only red, green and blue.
  out.rgba.assign(std::size_t(size) * size * 4, 255);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Starts uninitialised, so `texel` has to set all three channels.
      float c[3];
      texel(x, y, c);
      uint8_t* p = &out.rgba[(std::size_t(y) * size + x) * 4];
      for (int i = 0; i < 3; ++i) p[i] = uint8_t(std::lround(std::fmin(std::fmax(c[i], 0.0f), 1.0f) * 255));
    }
}

void Set(float c[3], float r, float g, float b) { c[0] = r, c[1] = g, c[2] = b; }

}  // namespace

// On false `out` is left untouched.
bool ProceduralTextures::Paint(const std::string& name, Pixels& out) {
  const int n = 256;
  if (name == "gen/asphalt") {
    // Across u the lane's width: white edge lines near both sides, a dashed yellow centre line.
    Fill(out, n, [](int x, int y, float c[3]) {
      float g = 0.34f + 0.08f * Noise(x, y, 1) + 0.06f * Smooth(x, y, 16, n, 2);
      Set(c, g, g, g * 1.03f);
      float u = (x + 0.5f) / n;
      if ((u > 0.04f && u < 0.065f) || (u > 0.935f && u < 0.96f)) Set(c, 0.92f, 0.92f, 0.9f);
      // Dashes are 32 texels long with gaps of 32, four to a repeat.
      if (u > 0.49f && u < 0.51f && (y / 32) % 2 == 0) Set(c, 0.95f, 0.78f, 0.15f);
    });
    return true;
  }
  if (name == "gen/chevrons") {
    Fill(out, n, [](int x, int y, float c[3]) {
      float u = (x + 0.5f) / n - 0.5f, v = (y + 0.5f) / n;
      // fmod keeps the sign of its first argument, which can fall to about -0.6 here; adding 4
      // keeps it positive without shifting the bands.
      float band = std::fmod(v * 2 - std::fabs(u) * 1.2f + 4.0f, 1.0f);
      float shade = 0.9f + 0.1f * Noise(x, y, 3);
      if (band < 0.5f) Set(c, 0.95f * shade, 0.78f * shade, 0.1f * shade);
      else Set(c, 0.12f * shade, 0.12f * shade, 0.13f * shade);
    });
    return true;
  }
  if (name == "gen/checker") {
    Fill(out, n, [](int x, int y, float c[3]) {
      bool white = ((x / 32) + (y / 32)) % 2 == 0;
      float g = (white ? 0.95f : 0.08f) - 0.04f * Noise(x, y, 4);
      Set(c, g, g, g);
    });
    return true;
  }
  if (name == "gen/grass") {
    Fill(out, n, [](int x, int y, float c[3]) {
      float k = 0.75f + 0.25f * Smooth(x, y, 32, n, 5) + 0.12f * Noise(x, y, 6);
      Set(c, 0.34f * k, 0.58f * k, 0.22f * k);
    });
    return true;
  }
  if (name == "gen/puff") {
    // White with a soft round alpha, for smoke and dust.
    Fill(out, 64, [](int, int, float c[3]) { Set(c, 1, 1, 1); });
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        float dx = (x + 0.5f) / 32 - 1, dy = (y + 0.5f) / 32 - 1;
        // Falls from 1 at the centre to 0 at 32 texels; the clamp keeps the corners clear. Halfway
        // out, squaring gives 0.25, an alpha of 51 to 64 after the grain.
        float a = std::fmax(0.0f, 1 - std::sqrt(dx * dx + dy * dy));
        out.rgba[(std::size_t(y) * 64 + x) * 4 + 3] = uint8_t(std::lround(a * a * (0.8f + 0.2f * Noise(x, y, 10)) * 255));
      }
    return true;
  }
  if (name == "gen/rock") {
    Fill(out, n, [](int x, int y, float c[3]) {
      float k = 0.6f + 0.3f * Smooth(x, y, 32, n, 7) + 0.15f * Smooth(x, y, 8, n, 8) + 0.08f * Noise(x, y, 9);
      Set(c, 0.55f * k, 0.5f * k, 0.46f * k);
    });
    return true;
  }
  if (name == "gen/tiles") {
    Fill(out, n, [](int x, int y, float c[3]) {
      const int tile = n / 2, joint = 5;
      bool light = ((x / tile) + (y / tile)) % 2 == 0;
      float g = (light ? 0.96f : 0.78f) - 0.05f * Noise(x, y, 11) - 0.04f * Smooth(x, y, 32, n, 12);
      int u = x % tile, v = y % tile;
      // Each tile has its joint on its low sides only, so neighbours share one 5-texel line,
      // across the repeat too.
      if (u < joint || v < joint) g = 0.42f;
      Set(c, g, g, g);
    });
    return true;
  }
  if (name == "gen/stripes") {
    Fill(out, n, [](int x, int y, float c[3]) {
      // Bands are 64 texels wide along x, and a red and white pair spans 128, which divides 256.
      bool red = ((x + y) / (n / 4)) % 2 == 0;
      float shade = 0.92f + 0.08f * Noise(x, y, 13);
      if (red) Set(c, 0.88f * shade, 0.16f * shade, 0.12f * shade);
      else Set(c, 0.96f * shade, 0.96f * shade, 0.94f * shade);
    });
    return true;
  }
  return false;
}
