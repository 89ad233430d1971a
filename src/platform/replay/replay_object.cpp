/*
 * Keeps one process-wide list of markers: an object joins it in Awake and is taken out in
 * OnDestroy and again in its destructor, where a second removal finds nothing.
 */
#include "platform/replay/replay_object.h"

#include <algorithm>

#include "platform/core/registry.h"

namespace {
std::vector<ReplayObject*>& Marked() {
  static std::vector<ReplayObject*> all;
  return all;
}
}  // namespace

const std::vector<ReplayObject*>& ReplayObject::All() { return Marked(); }

ReplayObject::~ReplayObject() { Forget(); }

void ReplayObject::Awake() {
  auto& all = Marked();
  // The search keeps a repeated Awake from listing the object twice.
  if (std::find(all.begin(), all.end(), this) == all.end()) all.push_back(this);
}

void ReplayObject::OnDestroy() { Forget(); }

void ReplayObject::Forget() {
  auto& all = Marked();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

static const bool registered = [] {
  Registry::Class<ReplayObject>("ReplayObject").Field("follow", &ReplayObject::follow);
  return true;
}();
