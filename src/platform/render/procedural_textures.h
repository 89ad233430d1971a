#pragma once
// Textures the game paints itself, named "gen/<name>": asphalt (a lane's surface with its edge
// and centre stripes running along v), chevrons (arrows pointing along +v), checker (the goal),
// grass, rock, and puff (a soft round spot for smoke). They are tileable and deterministic.
#include <string>

#include "platform/render/image_file.h"

class ProceduralTextures {
 public:
  static bool IsProcedural(const std::string& name) { return name.rfind("gen/", 0) == 0; }
  // False for a name it doesn't paint.
  static bool Paint(const std::string& name, Pixels& out);
};
