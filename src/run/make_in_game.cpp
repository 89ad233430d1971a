/*
 * Passes the request to PluginManager once, at Start, and skips it without an instance.
 */
#include "run/make_in_game.h"

#include "platform/core/registry.h"
#include "services/plugin_manager.h"

void MakeInGame::Start() {
  if (PluginManager::Instance) PluginManager::Instance->RequestInterstitial();
}

static const bool registered = [] {
  Registry::Class<MakeInGame>("MakeInGame");
  return true;
}();
