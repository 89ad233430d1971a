#pragma once
// Textures the game paints itself, named "gen/<name>": asphalt (a lane's surface with its edge
// and centre stripes running along v), chevrons (arrows pointing along +v), checker (the goal),
// grass, rock, puff (a soft round spot for smoke), tiles (two by two square floor tiles with
// their joints, alternately lighter and darker) and stripes (red and white diagonal barrier
// bands). They are tileable and deterministic.
#include <string>

#include "platform/render/image_file.h"

class ProceduralTextures {
 public:
  static bool IsProcedural(const std::string& name) { return name.rfind("gen/", 0) == 0; }
  // False for a name it doesn't paint.
  static bool Paint(const std::string& name, Pixels& out);
};
