#pragma once
// The low-poly people the player walks as: head with hair (and a cap for some), torso, arms and
// legs on their own pivots so the walk cycle can swing them, in the outfit of assets/people.json.
// The figure stands on its origin facing +z, about 1.8 m tall.
#include "platform/core/math.h"

class GameObject;
class WalkCycle;

struct Outfit {
  Color skin = {0.95f, 0.8f, 0.65f};
  Color hair = {0.25f, 0.15f, 0.08f};
  Color shirt = {0.9f, 0.2f, 0.2f};
  Color trousers = {0.15f, 0.2f, 0.4f};
  Color shoes = {0.95f, 0.95f, 0.95f};
  bool cap = false;
  Color capColor;
  float height = 1;     // scale of the whole figure
  float shoulders = 1;  // scale of the torso's width
};

class PersonModel {
 public:
  static constexpr int Count = 8;
  // Person 1..8 from the table; a number outside it, or a missing table, gives the default.
  static Outfit OutfitOf(int person);
  // Adds the figure's parts under `root` and the walk cycle that moves them.
  static WalkCycle* Dress(GameObject& root, const Outfit& outfit);
};
