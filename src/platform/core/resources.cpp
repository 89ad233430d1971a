/*
 * Finds the assets folder and reads whole text files from it. LoadText checks the path before
 * asking AssetsPath for the folder, and AssetsPath relies on InstalledFolder to tell an installed
 * game from a build tree.
 */
#include "platform/core/resources.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/log.h"

std::string Resources::InstalledFolder(const std::string& executable, const std::string& shareRelative) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path bin = fs::path(executable).parent_path();
  // For /opt/game/bin/run the parent is /opt/game/bin, so the folder tried lies below
  // /opt/game/share/jexaro.
  if (bin.empty() || bin.filename() != "bin") return "";
  fs::path folder = bin.parent_path() / "share" / "jexaro" / shareRelative;
  return fs::is_directory(folder, ec) ? folder.string() : "";
}

std::string Resources::AssetsPath() {
  if (const char* env = std::getenv("JEXARO_ASSETS"); env && *env) return env;
  // Found once: the executable does not move while it runs.
  static const std::string found = [] {
    std::error_code ec;
    // When the link can't be read the path is empty, InstalledFolder returns an empty string and
    // the source tree's folder is used.
    std::string installed = InstalledFolder(std::filesystem::read_symlink("/proc/self/exe", ec).string(), "assets");
    return installed.empty() ? std::string(JEXARO_SOURCE_DIR "/assets") : installed;
  }();
  return found;
}

std::optional<std::string> Resources::LoadText(const std::string& relativePath) {
  std::filesystem::path rel(relativePath);
  // Joining an absolute path would replace the assets folder instead of extending it.
  bool climbs = rel.is_absolute() || relativePath.empty();
  for (const auto& part : rel)
    if (part == "..") climbs = true;
  if (climbs) {
    Log::Error("Resource path '" + relativePath + "' is not inside the assets folder");
    return std::nullopt;
  }
  std::filesystem::path full = std::filesystem::path(AssetsPath()) / rel;
  std::ifstream in(full, std::ios::binary);
  if (!in) {
    Log::Error("Resource " + full.string() + " couldn't be read");
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}
