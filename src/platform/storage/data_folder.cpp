#include "platform/storage/data_folder.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/core/log.h"

namespace {
std::string& Current() {
  static std::string path = DataFolder::DefaultPath();
  return path;
}
}  // namespace

std::string DataFolder::DefaultPath() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/jexaro";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/jexaro";
  return "./jexaro-data";
}

const std::string& DataFolder::Path() { return Current(); }

void DataFolder::Set(const std::string& path) { Current() = path; }

bool DataFolder::Ensure(const std::string& path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  if (ec) {
    Log::Error("Cannot create data folder " + path + ": " + ec.message());
    return false;
  }
  return true;
}
