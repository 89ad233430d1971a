/*
 * Joins the data folder's path and the record's file name afresh on each call.
 */
#include "services/game_constants_velmora.h"

#include "platform/storage/data_folder.h"

std::string GameConstants_Velmora::LocalGameDataPath() { return DataFolder::Path() + "/GameData.dat"; }
