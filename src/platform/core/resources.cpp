/*
 * Loads an asset file into one string: the relative path is checked first, then joined to the
 * folder that AssetsPath works out anew on each call.
 */
#include "platform/core/resources.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/log.h"

std::string Resources::AssetsPath() {
  // A variable that is set but empty counts as unset.
  if (const char* env = std::getenv("JEXARO_ASSETS"); env && *env) return env;
  return JEXARO_SOURCE_DIR "/assets";
}

std::optional<std::string> Resources::LoadText(const std::string& relativePath) {
  std::filesystem::path rel(relativePath);
  bool climbs = rel.is_absolute() || relativePath.empty();
  // Any ".." part is refused, even in "a/../b.txt", which would stay inside the folder.
  for (const auto& part : rel)
    if (part == "..") climbs = true;
  if (climbs) {
    Log::Error("Resource path '" + relativePath + "' is not inside the assets folder");
    return std::nullopt;
  }
  std::filesystem::path full = std::filesystem::path(AssetsPath()) / rel;
  // Binary mode keeps line endings as stored.
  std::ifstream in(full, std::ios::binary);
  if (!in) {
    Log::Error("Resource " + full.string() + " couldn't be read");
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}
