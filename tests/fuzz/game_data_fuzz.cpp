// "GameData.dat" as the services layer reads it from the data folder at start-up: a record it can
// read comes back as its JSON text, anything else is moved aside.
#include <filesystem>
#include <string>

#include "fuzz_support.h"
#include "services/game_data_handler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietLog();
  static const std::string folder = fuzz::ScratchDir() + "/data";
  static const std::string path = folder + "/GameData.dat";
  std::filesystem::create_directories(folder);
  fuzz::WriteFile(path, data, size);
  GameDataHandler handler;
  std::string text = handler.getLocalGameData(path);
  // What it answers is what the game keeps and later reads again.
  if (!text.empty() && !GameDataHandler::FromJson(text)) __builtin_trap();
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) std::filesystem::remove(entry.path(), ec);
  fuzz::QuietLog();
  return 0;
}
