/*
 * Ends the game on an Escape press, which is consumed first through UseKeyDown, and registers the
 * component under its name during static initialisation.
 */
#include "front_end/quit_on_escape_or_back.h"

#include "platform/core/engine.h"
#include "platform/core/input.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"

void QuitOnEscapeOrBack::Update() {
  if (!Input::GetKeyDown("Escape")) return;
  Input::UseKeyDown("Escape");
  Log::Info("Back key: quitting");
  Engine::Get().RequestQuit();
}

static const bool registered = [] {
  Registry::Class<QuitOnEscapeOrBack>("QuitOnEscapeOrBack");
  return true;
}();
