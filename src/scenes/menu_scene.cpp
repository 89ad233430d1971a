#include "scenes/menu_scene.h"

#include "platform/game_object.h"
#include "platform/scene.h"
#include "platform/ui/text.h"

// A title card until the main menu screen is built here.
void BuildMenuScene(Scene&) {
  GameObject* canvas = GameObject::Create("Canvas");
  GameObject::Create("Title", canvas)->AddComponent<Text>()->text = "Jexaro";
}
