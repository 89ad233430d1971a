#pragma once
// What the ground far below a ramp is made of, so it reads as far below from the top: farmland
// in fields of differing shades with country roads between them and woods along their edges, a
// town with streets, pitched roofs and trees at the foot of the ramp, and a layer of clouds
// under the start of a ramp that starts high in the sky. Each is one merged mesh in metres, in
// world space (one draw each, however many fields, houses or clouds it holds), kept off the
// ground under the line the vehicle drives and flies (PropArea). For the eye only: no colliders.
#include <cstdint>
#include <memory>

#include "platform/core/math.h"
#include "platform/mesh/world_props.h"
#include "platform/render/shape_mesh.h"

class WorldGround {
 public:
  // Fields over the square of `half` metres either side of `centre` (on the ground at its
  // height), in multiples of the material's colour, textured every 20 m (their uv in metres / 20),
  // none within `clearRadius` of `clearAt` (where a town stands).
  static std::shared_ptr<const ShapeMesh> Fields(const Vector3& centre, float half, uint32_t seed, const Vector3& clearAt = {},
                                                 float clearRadius = 0);
  // The country roads between the fields, 1 m above them, in their own colour.
  static std::shared_ptr<const ShapeMesh> Roads(const Vector3& centre, float half, const Vector3& clearAt = {}, float clearRadius = 0);
  // Clumps of trees along the fields' edges, of `leaf` colour, clear of `area`'s line.
  static std::shared_ptr<const ShapeMesh> Woods(const PropArea& area, const Vector3& centre, float half, const Color& leaf,
                                                uint32_t seed);
  // A town of `radius` metres round `centre`: houses and a few taller blocks on a street grid,
  // parks with trees; streets in the same mesh. Houses keep clear of `area`.
  static std::shared_ptr<const ShapeMesh> Town(const PropArea& area, const Vector3& centre, float radius, uint32_t seed);
  // Clouds at `height` over the ground round the start of `area`'s line, under it and about it,
  // never across the rest of the line.
  static std::shared_ptr<const ShapeMesh> Clouds(const PropArea& area, float height, uint32_t seed);
  // Metres between the grid lines the fields and roads are laid on, and of field either side of
  // a ramp's centre (a whole number of them, so tiles of the farmland meet on a grid line).
  static constexpr float kCell = 110;
  static constexpr float kFarmland = 12 * kCell;
};

// A grandstand beside a goal: tiers of seats rising away from the road with a roof over them,
// `length` metres long (along z), its front on x = 0 and rising along +x, its floor at y = 0;
// `crowd` seats a crowd of spectators in it, in many colours, facing the road (-x).
class Grandstand {
 public:
  static constexpr float kDepth = 9;  // metres from its front to its back wall
  static std::shared_ptr<const ShapeMesh> Mesh(float length, bool crowd);
};
