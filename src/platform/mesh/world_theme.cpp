/*
 * Works out a world's colours from a sky and a ground colour and copies them into the global
 * RenderSettings and the main camera. Derive fills the dependent colours and ends in SetMountains,
 * which blends towards the sky and so needs it set first. Apply only copies, so changing a single
 * field leaves the colours derived from it as they were.
 */
#include "platform/mesh/world_theme.h"

#include <cmath>

#include "platform/core/registry.h"
#include "platform/render/camera.h"
#include "platform/render/render_settings.h"

namespace {

Color Mix(const Color& a, const Color& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1};
}
Color Scaled(const Color& c, float k) { return {c.r * k, c.g * k, c.b * k, 1}; }

}  // namespace

void WorldTheme::Derive(const Color& skyColour, const Color& groundColour) {
  sky = {skyColour.r, skyColour.g, skyColour.b, 1};
  ground = {groundColour.r, groundColour.g, groundColour.b, 1};
  // Overhead the sky is deeper: the daytime blue (0.45, 0.65, 0.9) becomes (0.14, 0.34, 0.77).
  zenith = {std::pow(sky.r, 2.5f), std::pow(sky.g, 2.5f), std::pow(sky.b, 2.5f), 1};
  // Rec. 709 luminance weights, which sum to one. The daytime sky gives about 0.63; halfway
  // between that grey and the sky, times 0.67, the ambient light is about (0.36, 0.43, 0.51), a
  // paler blue than the sky itself.
  float brightness = 0.2126f * sky.r + 0.7152f * sky.g + 0.0722f * sky.b;
  ambient = Scaled(Mix({brightness, brightness, brightness, 1}, sky, 0.5f), 0.67f);
  groundAmbient = Scaled(ground, 0.7f);
  SetMountains(Scaled(ground, 0.8f));
}

void WorldTheme::SetMountains(const Color& nearRange) {
  mountainsNear = {nearRange.r, nearRange.g, nearRange.b, 1};
  mountainsFar = Mix(mountainsNear, sky, 0.5f);
}

void WorldTheme::Apply() const {
  RenderSettings::ambientLight = ambient;
  RenderSettings::groundAmbientLight = groundAmbient;
  RenderSettings::skyZenith = zenith;
  RenderSettings::groundColor = ground;
  RenderSettings::mountainsFar = mountainsFar;
  RenderSettings::mountainsNear = mountainsNear;
  RenderSettings::snowLine = snowLine;
  RenderSettings::sunTint = sun;
  if (Camera* camera = Camera::main()) camera->backgroundColor = sky;
}

void WorldTheme::OnDisable() { RenderSettings::Reset(); }

static const bool registered = [] {
  Registry::Class<WorldTheme>("WorldTheme")
      .Field("sky", &WorldTheme::sky)
      .Field("ground", &WorldTheme::ground)
      .Field("sun", &WorldTheme::sun)
      .Field("props", &WorldTheme::props);
  return true;
}();
