/*
 * Turns a file into a Value in two steps, reading it whole and then parsing the text. Load logs
 * what went wrong, while LoadBounded reports it through `error`. Both give null on failure, and a
 * file holding just `null` gives the same, so the value alone doesn't prove a failure.
 */
#include "platform/json/data_file.h"

#include <fstream>
#include <sstream>

#include "platform/json/json.h"
#include "platform/core/bounded_file.h"
#include "platform/core/log.h"
#include "platform/core/resources.h"


std::string DataFile::AssetPath(const std::string& relative) { return Resources::AssetsPath() + "/" + relative; }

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

Value DataFile::LoadBounded(const std::string& path, std::uintmax_t maxBytes, std::string& error) {
  std::string text;
  if (!BoundedFile::Read(path, maxBytes, text, error)) return Value();
  Value out;
  std::string why;
  if (!Json::Parse(text, out, why)) {
    // The fixed prefix lets a caller tell a parse failure from the reasons BoundedFile gives.
    error = std::string(NotJson) + ": " + why;
    return Value();
  }
  return out;
}
