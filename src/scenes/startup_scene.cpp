#include "scenes/startup_scene.h"

#include "platform/game_object.h"
#include "platform/scene.h"

void BuildStartupScene(Scene&) {
  GameObject::Create("Services");
}
