/*
 * Handles the result page's buttons: Home and Next differ only in the scene they pass to
 * LeaveRace, and MoreGames does nothing when there is no PluginManager.
 */
#include "multiplayer/multi_player_ui_handler.h"

#include "platform/core/registry.h"
#include "platform/core/scene_manager.h"
#include "platform/multiplayer/multiplayer_service.h"
#include "platform/storage/prefs.h"
#include "services/plugin_manager.h"

void multiPlayerUiHandler::LeaveRace(const char* scene) {
  // After a result page ShowResult has already cleared the flag and left the room; an exit in
  // mid-race depends on both happening here, before the scene changes.
  Prefs::SetInt("IsPlayingMultiPlayerMode", 0);
  MultiplayerService::LeaveRoom();
  SceneManager::LoadScene(scene);
}

void multiPlayerUiHandler::Home() { LeaveRace("Menu"); }
void multiPlayerUiHandler::Next() { LeaveRace("CharSelection"); }

void multiPlayerUiHandler::MoreGames() {
  if (PluginManager::Instance) PluginManager::Instance->MoreGames();
}

static const bool registered = [] {
  Registry::Class<multiPlayerUiHandler>("multiPlayerUiHandler")
      .Op("Home", &multiPlayerUiHandler::Home)
      .Op("Next", &multiPlayerUiHandler::Next)
      .Op("MoreGames", &multiPlayerUiHandler::MoreGames);
  return true;
}();
