#pragma once
// Pictures on disk: PNG, JPEG and the other formats stb_image reads; PNG or JPEG written by the
// file name's extension. Pixels are 8-bit RGBA, rows from the top.
#include <cstdint>
#include <string>
#include <vector>

struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
};

class ImageFile {
 public:
  static bool Load(const std::string& path, Pixels& out);
  static bool Save(const std::string& path, const Pixels& image);
  // A picture named by a scene ("wood.png", "ramps/stripes"): the path as given when it exists,
  // else under the assets' textures folder, trying .png and .jpg; "" when none is found.
  static std::string ResolveTexture(const std::string& name);
};
