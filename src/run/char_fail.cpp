/*
 * A collider tagged "MyChar" makes the active scene load again by its own name; other tags are
 * ignored.
 */
#include "run/char_fail.h"

#include "platform/core/registry.h"
#include "platform/core/scene_manager.h"
#include "run/zone_support.h"

void charFail::OnTriggerEnter(Collider& other) {
  if (ZoneSupport::Tagged(other, "MyChar")) SceneManager::LoadScene(SceneManager::ActiveSceneName());
}

static const bool registered = [] {
  Registry::Class<charFail>("charFail");
  return true;
}();
