/*
 * Maps picture names to GL textures and remembers the outcome, failures included, in entries_. Get
 * paints the picture or loads it from a file on the first request and answers later ones from the
 * map, while SizeOf reads the map without loading anything. Clear and the destructor delete
 * textures, so they need the GL context as much as Get does.
 */
#include "platform/render/texture_cache.h"

#include <filesystem>

#include "platform/core/log.h"
#include "platform/render/gl.h"
#include "platform/render/image_file.h"
#include "platform/render/procedural_textures.h"

TextureCache::~TextureCache() { Clear(); }

namespace {
long long Stamp(const std::string& path) {
  std::error_code ec;
  auto t = std::filesystem::last_write_time(path, ec);
  // Zero stands for a time that could not be read, such as that of a missing file.
  return ec ? 0 : static_cast<long long>(t.time_since_epoch().count());
}
}  // namespace

unsigned TextureCache::Get(const std::string& name) {
  if (name.empty()) return 0;
  auto it = entries_.find(name);
  // A path that failed because its file was missing has stamp 0 and keeps matching until the file
  // appears; then the stamps differ and it is loaded.
  if (it != entries_.end()) {
    // Pictures named by their path are checked for a newer file; the game's textures are not.
    if (name.front() != '/' || Stamp(name) == it->second.stamp) return it->second.id;
    // The old GL name ends here, so callers should ask Get again for each use rather than keep the
    // number.
    if (it->second.id) glDeleteTextures(1, &it->second.id);
    entries_.erase(it);
  }
  // The entry is made before loading, so a failure leaves id 0 behind and the warning is not
  // repeated for each draw.
  Entry& e = entries_[name];
  Pixels px;
  bool painted = ProceduralTextures::IsProcedural(name) && ProceduralTextures::Paint(name, px);
  std::string path = painted ? "" : ImageFile::ResolveTexture(name);
  if (!painted && (path.empty() || !ImageFile::Load(path, px))) {
    Log::Warning("Texture '" + name + "' couldn't be loaded; drawing plain colour");
    return 0;
  }
  glGenTextures(1, &e.id);
  glBindTexture(GL_TEXTURE_2D, e.id);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, px.width, px.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.rgba.data());
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  e.size = {px.width, px.height};
  if (!painted) e.stamp = Stamp(path);
  return e.id;
}

TextureCache::Size TextureCache::SizeOf(const std::string& name) const {
  auto it = entries_.find(name);
  // A name not yet requested, or one that failed to load, has size 0 by 0.
  return it == entries_.end() ? Size{} : it->second.size;
}

void TextureCache::Clear() {
  for (auto& [_, e] : entries_)
    if (e.id) glDeleteTextures(1, &e.id);
  entries_.clear();
}
