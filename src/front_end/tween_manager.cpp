#include "front_end/tween_manager.h"

#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/tween/tween.h"

void TweenManager::Start() { StartCoroutine(PopIn()); }

Routine TweenManager::PopIn() {
  // The list is copied: an object destroyed meanwhile reads as null and is passed over.
  std::vector<Ref<GameObject>> objects = TotalTweenObjects;
  for (auto& obj : objects) {
    if (obj)
      Tween::ScaleTo(obj.get(), {{"scale", Vector3{1, 1, 1}}, {"islocal", true}, {"time", 0.5}, {"easeType", mType}});
    co_await WaitForSeconds(0.25f);
  }
}

static const bool registered = [] {
  Registry::Class<TweenManager>("TweenManager");
  return true;
}();
