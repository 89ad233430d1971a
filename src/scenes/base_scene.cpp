#include "scenes/base_scene.h"

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "services/game_data_handler.h"
#include "services/plugin_manager.h"

namespace {
// Stands where the menu ad handler goes: with no menu ad to show, the scene loads the local
// record and hands on to the game's first scene at once, as the handler does when it has none.
class MenuAdStandIn : public Component {
 public:
  void Start() override {
    if (GameDataHandler::Instance) GameDataHandler::Instance->NoInternetLoadGameData();
    if (PluginManager::Instance) PluginManager::Instance->LoadGameScene();
  }
};
}  // namespace

void BuildBaseScene(Scene&) { GameObject::Create("MenuAdHandler")->AddComponent<MenuAdStandIn>(); }
