#include "front_end/ramp_preview_camera.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/core/time.h"
#include "platform/render/mesh_renderer.h"
#include "run/ramp_path.h"

namespace {

// The box around every shape of the ramp, turned shapes taken at their widest.
void Bounds(const GameObject& ramp, Vector3& centre, float& radius) {
  constexpr float inf = std::numeric_limits<float>::max();
  Vector3 lo{inf, inf, inf}, hi{-inf, -inf, -inf};
  for (auto* r : ramp.GetComponentsInChildren<MeshRenderer>(false)) {
    Vector3 p = r->transform().position();
    float reach = r->size.magnitude() * 0.5f;
    lo = {std::min(lo.x, p.x - reach), std::min(lo.y, p.y - reach), std::min(lo.z, p.z - reach)};
    hi = {std::max(hi.x, p.x + reach), std::max(hi.y, p.y + reach), std::max(hi.z, p.z + reach)};
  }
  if (lo.x > hi.x) {
    centre = ramp.transform.position();
    radius = 100;
    return;
  }
  centre = (lo + hi) * 0.5f;
  radius = std::max(20.0f, (hi - lo).magnitude() * 0.5f);
}

}  // namespace

void RampPreviewCamera::LateUpdate() {
  if (!previews) return;
  const GameObject* shown = nullptr;
  for (auto& child : previews->children())
    if (child->activeSelf()) shown = child.get();
  if (!shown) return;
  if (shown != framed_) {
    framed_ = shown;
    Bounds(*shown, centre_, radius_);
    const RampPath* path = shown->GetComponent<RampPath>();
    hasPath_ = path && path->points.size() >= 2;
    if (hasPath_) {
      start_ = path->points.front();
      end_ = path->points.back();
    }
  }
  angle += orbitSpeed * Time::deltaTime;
  float a = angle * Mathf::Deg2Rad;
  if (hasPath_) {
    // From the side and above the kicker and the landing, the heart of the run, swaying a little;
    // close enough that the far end of the run is the only part the haze takes.
    Vector3 down = end_ - start_;
    Vector3 flat = Vector3{down.x, 0, down.z}.normalized();
    Vector3 side = Vector3::Cross(Vector3::up(), flat);
    float sway = std::sin(a) * 0.35f;
    Vector3 focus = Vector3::Lerp(start_, end_, 0.55f);
    transform().SetPosition(focus + side * 170.0f - flat * (120.0f + sway * 120.0f) + Vector3::up() * 80.0f);
    transform().LookAt(focus);
    return;
  }
  // Far enough that the whole ramp fits the view, a little above it.
  float d = radius_ * 1.25f;
  transform().SetPosition(centre_ + Vector3{std::cos(a) * d, radius_ * 0.45f, std::sin(a) * d});
  transform().LookAt(centre_);
}

static const bool registered = [] {
  Registry::Class<RampPreviewCamera>("RampPreviewCamera")
      .Field("orbitSpeed", &RampPreviewCamera::orbitSpeed)
      .Field("angle", &RampPreviewCamera::angle);
  return true;
}();
