/*
 * Makes two independent random draws at start: a material copied onto every listed ramp surface,
 * and a theme to switch on. An empty material list is logged but does not stop the theme draw.
 */
#include "run/scenery/material_change.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/registry.h"

void MaterialChange::Start() {
  if (!matAll.empty()) {
    matCount = Random::Range(0, static_cast<int>(matAll.size()));
    // A surface keeps how its texture tiles over its own size, and its painted texture when the
    // chosen material is a plain tint.
    for (auto& ramp : rampAll)
      if (MeshRenderer* look = ramp ? ramp->GetComponent<MeshRenderer>() : nullptr) {
        // A copy for each surface, because the tiling and texture written into it differ between
        // surfaces.
        Material chosen = matAll[matCount];
        chosen.textureScale = look->material.textureScale;
        if (chosen.texture.empty()) chosen.texture = look->material.texture;
        look->material = chosen;
      }
  } else {
    Log::Error("MaterialChange: no materials to choose from");
  }
  if (themes.empty()) return;
  themeCount = Random::Range(0, static_cast<int>(themes.size()));
  // Only the chosen theme is switched on and none is switched off, so the themes have to start
  // hidden.
  if (themes[themeCount]) themes[themeCount]->SetActive(true);
}

static const bool registered = [] {
  Registry::Class<MaterialChange>("MaterialChange")
      .Field("rampAll", &MaterialChange::rampAll)
      .Field("themes", &MaterialChange::themes)
      .Field("matCount", &MaterialChange::matCount)
      .Field("themeCount", &MaterialChange::themeCount);
  return true;
}();
