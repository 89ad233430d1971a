#pragma once
// A ramp file drawn as a designer checks it, without playing it: a side view above a top view,
// both at one scale in metres and lined up along the ramp's length, with the ramp's name, a
// metre scale, a grid and the goal's outline. It draws what the ramp builder builds, every
// visible piece of it, so any form of track the builder knows shows as it will be played.
//   Side view: the world's x or z axis the ramp reaches further along runs to the right, the
//   start on the left; seen from the ramp's left, up is up.
//   Top view: seen from above, the same axis to the right; the ramp's right side is down.
#include <string>

#include "platform/core/value.h"
#include "platform/render/image_file.h"

class GameObject;

class RampOverview {
 public:
  static constexpr int kWidth = 1600, kHeight = 1000;

  // Draws the pieces built under `ramp`, titled `title`.
  static Pixels Draw(GameObject& ramp, const std::string& title, int width = kWidth, int height = kHeight);
  // Reads, checks and builds the ramp file `file` and draws it; false, with `error` naming the
  // file and the field at fault, when it cannot be built.
  static bool DrawFile(const std::string& file, Pixels& out, std::string& error, int width = kWidth, int height = kHeight);
};
