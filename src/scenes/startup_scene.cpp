#include "scenes/startup_scene.h"

#include <cstdlib>

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "services/game_constants_velmora.h"
#include "services/game_data_handler.h"
#include "services/internet_handler.h"
#include "services/main_thread.h"
#include "services/plugin_manager.h"
#include "services/server_data_handler.h"
#include "services/track_installs_handler.h"
#include "services/velmora_lib_handler_velmora.h"

namespace {
std::string& ChosenAddress() {
  static std::string address;
  return address;
}
}  // namespace

void SetServicesAddress(const std::string& baseURL) {
  std::string a = baseURL;
  while (!a.empty() && a.back() == '/') a.pop_back();
  ChosenAddress() = a;
}

std::string ServicesAddress() {
  if (!ChosenAddress().empty()) return ChosenAddress();
  if (const char* env = std::getenv("JEXARO_SERVICES_URL"); env && *env) {
    std::string a = env;
    while (!a.empty() && a.back() == '/') a.pop_back();
    return a;
  }
  return GameConstants_Velmora::DefaultServicesAddress;
}

void BuildStartupScene(Scene&) {
  // Coming back to the first scene finds the layer already running.
  if (PluginManager::Instance) return;
  const std::string base = ServicesAddress();

  // Answers of the native helper are addressed to the object of this name.
  GameObject* services = GameObject::Create("PluginManager");
  auto* plugin = services->AddComponent<PluginManager>();
  plugin->CommonDataURL = base + "/config/CommonData.json";
  plugin->BaseDataURL = base + "/config/BaseData.json";
  plugin->isPotraitGame = false;
  plugin->NextScene = "Menu";
  GameConstants_Velmora::DATE_TIME_URL = base + "/time";

  auto* serverData = services->AddComponent<ServerDataHandler>();
  serverData->CommomDataFileName = "CommonData";
  serverData->BaseDataFileName = "BaseData";
  services->AddComponent<GameDataHandler>();
  services->AddComponent<InternetHandler>()->probeURL = base + "/";
  services->AddComponent<MainThread>();
  services->AddComponent<VelmoraLibHandler_Velmora>();
  services->AddComponent<TrackInstallsHandler>()->TrackServer = base;
}
