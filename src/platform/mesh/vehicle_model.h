#pragma once
// The look of a vehicle, built from its body type and size: a body shaped from a side profile
// (bumpers, bonnet, boot or bed, dark wheel arches), a cabin of glass under a painted roof,
// head and tail lights, and wheels with a tyre, a rim and spokes so their spin shows. The
// origin sits at axle height, the body from `floor` up, as the vehicle's colliders are. The
// paint is the renderer's material colour, so every vehicle of a body type shares one mesh
// (and one draw): painted faces take it, a darker shade of it on the roof; glass, lights,
// bumpers and stripes keep their own colours.
#include <memory>
#include <string>

#include "platform/core/math.h"
#include "platform/render/shape_mesh.h"

struct VehicleLook {
  std::string body = "saloon";  // hatchback, saloon, sports, muscle, pickup, van, buggy, monster, bus
  Vector3 size = {1.8f, 1.0f, 4.2f};  // the lower body's width, height, length
  float floor = 0.1f;                 // height of the body's underside above the axles
  float wheelBase = 2.6f;
  float wheelRadius = 0.4f;
};

// Where the cabin stands, as a box in the vehicle's space (its roof collider is this box).
struct CabinBox {
  Vector3 centre;
  Vector3 size;
};

class VehicleModel {
 public:
  static bool IsKnownBody(const std::string& body);
  static CabinBox Cabin(const VehicleLook& look);
  // Meshes are built once per look and shared by every vehicle that has it.
  static std::shared_ptr<const ShapeMesh> Body(const VehicleLook& look);
  // The body's outline only (lower body and cabin, no lights, bumpers or trim): what shows of it
  // from far away, and what its shadow needs.
  static std::shared_ptr<const ShapeMesh> FarBody(const VehicleLook& look);
  // A wheel around the x axis through its centre, its rim and spokes on the +x face (a left
  // wheel turns it round); the rim takes the material's colour.
  static std::shared_ptr<const ShapeMesh> Wheel(float radius, float width);
  // The same wheel as a plain ten-sided drum, for far away and for its shadow.
  static std::shared_ptr<const ShapeMesh> FarWheel(float radius, float width);
};
