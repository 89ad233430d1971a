#include "scenes/scene_list.h"

#include "platform/scene_manager.h"
#include "scenes/startup_scene.h"

void RegisterScenes() {
  SceneManager::Register("Startup", 0, BuildStartupScene);
}
