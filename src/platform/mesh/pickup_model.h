#pragma once
// The pickups the player drives through: a five-pointed star standing upright, facing +z, its
// faces rising to a ridge at the centre so it glints as it turns. One metre from its centre to a
// point, centred on its origin; built once and shared by every pickup.
#include <memory>

#include "platform/render/shape_mesh.h"

class PickupModel {
 public:
  static constexpr int Points = 5;
  static std::shared_ptr<const ShapeMesh> Star();
};
