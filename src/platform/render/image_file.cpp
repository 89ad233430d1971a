/*
 * Moves 8-bit RGBA pixels between memory and picture files through stb_image, and turns a texture
 * name into a path that can be loaded. Failures come back as false or an empty string, and only
 * saving logs them.
 */
#include "platform/render/image_file.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>

#include "platform/core/log.h"
#include "platform/core/resources.h"

bool ImageFile::Load(const std::string& path, Pixels& out) {
  int w = 0, h = 0, n = 0;
  // The final 4 makes stb expand every picture to RGBA, whatever channel count `n` reports. On
  // failure `out` keeps its old contents.
  unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
  if (!data) return false;
  out.width = w;
  out.height = h;
  // Widening to size_t before multiplying keeps the byte count of a large picture from overflowing
  // int.
  out.rgba.assign(data, data + std::size_t(w) * std::size_t(h) * 4);
  stbi_image_free(data);
  return true;
}

bool ImageFile::Save(const std::string& path, const Pixels& image) {
  if (image.width <= 0 || image.height <= 0 || image.rgba.size() < std::size_t(image.width) * image.height * 4) {
    Log::Error("Picture " + path + " not written: it has no pixels");
    return false;
  }
  std::string ext = std::filesystem::path(path).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  int ok = 0;
  // Any extension other than these two, or none, gets PNG data.
  if (ext == ".jpg" || ext == ".jpeg")
    ok = stbi_write_jpg(path.c_str(), image.width, image.height, 4, image.rgba.data(), 92);
  else
    ok = stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4);
  if (!ok) Log::Error("Picture " + path + " couldn't be written");
  return ok != 0;
}

std::string ImageFile::ResolveTexture(const std::string& name) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (name.empty()) return "";
  if (fs::is_regular_file(name, ec)) return name;
  fs::path base = fs::path(Resources::AssetsPath()) / "textures" / name;
  // The suffix is appended, not swapped: "ramps/stripes" is tried as is, then as
  // "ramps/stripes.png", then "ramps/stripes.jpg".
  for (const char* ext : {"", ".png", ".jpg"}) {
    fs::path p = base;
    p += ext;
    if (fs::is_regular_file(p, ec)) return p.string();
  }
  return "";
}
