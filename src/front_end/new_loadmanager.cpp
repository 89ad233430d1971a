#include "front_end/new_loadmanager.h"

#include "platform/core/registry.h"
#include "platform/core/scene_manager.h"

void newLoadmanager::LoadLevel() {
  // A second press while the run is loading only lets the same load through.
  if (!asyncLoad) StartCoroutine(LoadAsyncScene());
  if (asyncLoad) asyncLoad->allowSceneActivation = true;
}

Routine newLoadmanager::LoadAsyncScene() {
  asyncLoad = SceneManager::LoadSceneAsync("GamePlay");
  if (!asyncLoad) co_return;
  asyncLoad->allowSceneActivation = false;
  while (!asyncLoad->isDone) co_await WaitForNextFrame();
}

static const bool registered = [] {
  Registry::Class<newLoadmanager>("newLoadmanager").Static("inst", &newLoadmanager::inst).Op("LoadLevel", &newLoadmanager::LoadLevel);
  return true;
}();
