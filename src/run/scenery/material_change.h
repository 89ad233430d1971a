#pragma once
// Dresses the ramp at random when the scene opens: one material, drawn from `matAll`, for every
// ramp surface, and one theme (a group of scene objects) shown out of `themes`.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/render/mesh_renderer.h"

class MaterialChange : public Component {
 public:
  std::vector<Material> matAll;
  std::vector<Ref<GameObject>> rampAll;
  std::vector<Ref<GameObject>> themes;
  int matCount = 0;
  int themeCount = 0;

  void Start() override;
};
