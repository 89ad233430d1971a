#include "replay/ghost_switch.h"

#include "front_end/language/language_handler.h"
#include "platform/core/registry.h"
#include "platform/ui/text.h"
#include "replay/ghosts.h"

// The caption follows the setting in the interface's language, so it is translated here rather
// than once when the screen opens.
void GhostSwitch::Start() {
  if (caption) caption->translatable = false;
  Update();
}

// The other switch may have changed the setting meanwhile.
void GhostSwitch::Update() {
  if (caption) caption->text = LanguageHandler::Translate(Ghosts::Enabled() ? "GHOST ON" : "GHOST OFF");
}

void GhostSwitch::Toggle() {
  Ghosts::SetEnabled(!Ghosts::Enabled());
  Update();
}

static const bool registered = [] {
  Registry::Class<GhostSwitch>("GhostSwitch").Op("Toggle", &GhostSwitch::Toggle);
  return true;
}();
