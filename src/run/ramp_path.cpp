/*
 * Finds a point to steer towards on the nearest of a ramp's routes, and picks out the one path
 * that is active in the scene.
 */
#include "run/ramp_path.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"

bool RampPath::PointAhead(const Vector3& from, float metres, float reach, Vector3& ahead) const {
  Spot best = Along(points, from, metres);
  // The strict comparison keeps the main line on a tie, and an earlier stage over a later one.
  for (const auto& stage : stages)
    if (Spot spot = Along(stage, from, metres); spot.off < best.off) best = spot;
  // Beyond `reach` the caller's `ahead` is left untouched.
  if (!(best.off <= reach)) return false;
  ahead = best.ahead;
  return true;
}

// Which ramp is on changes only with the scene: the answer is kept while the scene stays as it was.
RampPath* RampPath::Active() {
  static unsigned long long stamp = 0;
  static RampPath* kept = nullptr;
  if (stamp == GameObject::SceneStamp()) return kept;
  stamp = GameObject::SceneStamp();
  std::vector<RampPath*> on;
  // An object with several paths counts once, through the one GetComponent returns.
  for (RampPath* p : GameObject::ComponentsOfType<RampPath>())
    if (p->gameObject->activeInHierarchy() && p->gameObject->GetComponent<RampPath>() == p) on.push_back(p);
  kept = GameObject::FirstInHierarchy(on);
  return kept;
}

static const bool registered = [] {
  Registry::Class<RampPath>("RampPath").Field("points", &RampPath::points);
  return true;
}();
