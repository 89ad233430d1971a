/*
 * Builds the sun's projection from the eight corners of the camera's view slice. The corners are
 * measured along the light's own axes, the wider side becomes a square extent rounded up in steps,
 * and the square's lower corner is snapped to whole texels before the matrix is put together.
 */
#include "platform/render/shadow_fit.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {
constexpr float kReachTowardsSun = 150;  // metres
}

Matrix4x4 FitShadowMap(const RenderView& view, const Vector3& lightDir, float distance, int mapSize) {
  Vector3 dir = lightDir.normalized();
  // The up vector must not run parallel to the light, so a nearly vertical sun takes world forward
  // instead.
  Quaternion lightRot = Quaternion::LookRotation(dir, std::fabs(dir.y) > 0.99f ? Vector3::forward() : Vector3::up());
  Vector3 lx = lightRot * Vector3::right(), ly = lightRot * Vector3::up();
  Vector3 fwd = view.rotation * Vector3::forward(), right = view.rotation * Vector3::right(), up = view.rotation * Vector3::up();
  // Half the view's height at distance 1; times d it gives the half height at that depth.
  float t = std::tan(view.fieldOfView * Mathf::Deg2Rad * 0.5f);
  float lo[3] = {FLT_MAX, FLT_MAX, FLT_MAX}, hi[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
  for (float d : {view.nearClip, distance})
    for (float sx : {-1.0f, 1.0f})
      for (float sy : {-1.0f, 1.0f}) {
        Vector3 p = view.position + fwd * d + right * (sx * d * t * view.aspect) + up * (sy * d * t);
        float c[3] = {Vector3::Dot(p, lx), Vector3::Dot(p, ly), Vector3::Dot(p, dir)};
        for (int i = 0; i < 3; ++i) {
          lo[i] = std::min(lo[i], c[i]);
          hi[i] = std::max(hi[i], c[i]);
        }
      }
  // Whole texels of a size that changes in steps, so shadow edges stay still while the camera
  // moves and turns.
  float extent = std::max(hi[0] - lo[0], hi[1] - lo[1]);
  // A slice 41.3 wide becomes 48, and any slice over 40 and up to 48 gets the same texel size.
  extent = std::ceil(extent / 8.0f) * 8.0f;
  float texel = extent / float(mapSize > 0 ? mapSize : 1);
  float x0 = std::floor(lo[0] / texel) * texel, y0 = std::floor(lo[1] / texel) * texel;
  // The view only rotates and stays at the origin, so the dot products above serve directly as the
  // bounds of the box.
  Matrix4x4 lightView = Matrix4x4::View(Vector3::zero(), lightRot);
  return Matrix4x4::Ortho(x0, x0 + extent, y0, y0 + extent, lo[2] - kReachTowardsSun, hi[2] + 1) * lightView;
}
