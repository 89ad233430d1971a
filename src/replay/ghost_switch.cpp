#include "replay/ghost_switch.h"

#include "platform/core/registry.h"
#include "platform/ui/text.h"
#include "replay/ghosts.h"

void GhostSwitch::Start() { Update(); }

// The other switch may have changed the setting meanwhile.
void GhostSwitch::Update() {
  if (caption) caption->text = Ghosts::Enabled() ? "GHOST ON" : "GHOST OFF";
}

void GhostSwitch::Toggle() {
  Ghosts::SetEnabled(!Ghosts::Enabled());
  Update();
}

static const bool registered = [] {
  Registry::Class<GhostSwitch>("GhostSwitch").Op("Toggle", &GhostSwitch::Toggle);
  return true;
}();
