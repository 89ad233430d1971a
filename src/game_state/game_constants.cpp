/*
 * Caches the data folder path in a function-local static, initialised once.
 */
#include "game_state/game_constants.h"

#include "platform/storage/data_folder.h"

const std::string& GameConstants::PERSISTENT_PATH() {
  static const std::string path = DataFolder::Path();
  return path;
}
