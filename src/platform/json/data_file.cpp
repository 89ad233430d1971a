/*
 * Finds asset files and reads them whole into memory before parsing them into Values. A caller
 * sees null for both kinds of failure; the log tells them apart.
 */
#include "platform/json/data_file.h"

#include <fstream>
#include <sstream>

#include "platform/json/json.h"
#include "platform/core/log.h"
#include "platform/core/resources.h"


std::string DataFile::AssetPath(const std::string& relative) { return Resources::AssetsPath() + "/" + relative; }

// Tests by opening, so an unreadable file counts as absent.
bool DataFile::Exists(const std::string& path) { return std::ifstream(path).good(); }

Value DataFile::Load(const std::string& path) {
  std::ifstream in(path);
  if (!in) {
    Log::Error("Data file " + path + " could not be opened");
    return Value();
  }
  std::stringstream text;
  text << in.rdbuf();
  Value out;
  std::string error;
  if (!Json::Parse(text.str(), out, error)) {
    Log::Error("Data file " + path + " is not valid JSON: " + error);
    return Value();
  }
  return out;
}
