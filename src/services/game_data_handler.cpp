/*
 * Loads one small record from disk into the optional GameData member and writes it back as JSON.
 * NoInternetLoadGameData fills the member, either from the file or with defaults, and must run
 * before any save does something. After that, going to the background and destruction both pass
 * through CheckInItSave to SetLocalData, which replaces the file as a whole. Reading and writing
 * share ToJson and FromJson, so the file and the in-memory record keep the same fields.
 */
#include "services/game_data_handler.h"

#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/storage/data_folder.h"
#include "platform/json/json.h"
#include "platform/json/json_fields.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "services/game_constants_velmora.h"

namespace {
const bool registered = [] {
  Registry::Class<GameDataHandler>("GameDataHandler")
      .Static("Instance", &GameDataHandler::Instance)
      .Op("NoInternetLoadGameData", &GameDataHandler::NoInternetLoadGameData)
      .Op("CheckInItSave", &GameDataHandler::CheckInItSave)
      .RawOp("isRated", false, [](Component* c, const Value::List&, Value& out, std::string&) {
        auto* h = static_cast<GameDataHandler*>(c);
        // Before the record is loaded the answer is an empty Value, which a caller can tell apart
        // from false.
        out = h->GameData ? Value(h->GameData->isRated) : Value();
        return true;
      });
  return true;
}();
}  // namespace

void GameDataHandler::Awake() { Instance = this; }

void GameDataHandler::OnApplicationPause(bool paused) {
  // A pause that comes before loading writes nothing, so defaults can't replace a saved record.
  if (paused && GameData) CheckInItSave();
}

// The layer lives until the game quits, so this is the quit.
void GameDataHandler::OnDestroy() {
  if (GameData) CheckInItSave();
}

std::string GameDataHandler::ToJson(const ::GameData& record) { return Json::Dump(JsonFieldWriter::Write(record)); }

std::optional<::GameData> GameDataHandler::FromJson(const std::string& text) {
  Value doc;
  std::string error;
  // Valid JSON that is not an object, such as 5 or [1], is refused like broken text.
  if (!Json::Parse(text, doc, error) || !doc.IsRecord()) return std::nullopt;
  return JsonFieldReader::Read<::GameData>(doc, "GameData");
}

std::string GameDataHandler::getLocalGameData(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return "";
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  // The text returned is written anew from the parsed record, so keys GameData doesn't declare are
  // dropped.
  if (auto record = FromJson(text.str())) return ToJson(*record);
  std::string aside = path + ".corrupt-" + std::to_string(std::time(nullptr));
  std::filesystem::rename(path, aside, ec);
  Log::Error("GameData: " + path + " is not a readable record; moved aside as " + aside + ", starting a fresh one");
  return "";
}

void GameDataHandler::InitGameData() { GameData = ::GameData{}; }

void GameDataHandler::SetLocalData(const std::string& path, const ::GameData& record) {
  std::filesystem::path target(path);
  if (target.has_parent_path() && !DataFolder::Ensure(target.parent_path().string())) return;
  // Written aside and renamed once it is whole, so a crash or a full disk mid-write never leaves
  // half a record: the file is checked after it is closed, when the last of it has been written.
  std::string part = path + ".part";
  std::error_code ec;
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out << ToJson(record);
    out.close();
    if (!out) {
      Log::Error("GameData: cannot write " + part + " (the disk may be full); " + path + " is kept as it was");
      std::filesystem::remove(part, ec);
      return;
    }
  }
  std::filesystem::rename(part, path, ec);
  if (ec) Log::Error("GameData: cannot save " + path + ": " + ec.message());
}

void GameDataHandler::CheckInItSave() {
  if (GameData) SetLocalData(GameConstants_Velmora::LocalGameDataPath(), *GameData);
}

void GameDataHandler::NoInternetLoadGameData() {
  std::string path = GameConstants_Velmora::LocalGameDataPath();
  std::string text = getLocalGameData(path);
  // Empty text means a missing or an unreadable file; a loaded record gives at least
  // {"isRated":false}.
  if (text.empty()) {
    InitGameData();
    SetLocalData(path, *GameData);
  } else {
    GameData = FromJson(text).value_or(::GameData{});
    // Saving straight after loading brings the file to the current set of fields.
    CheckInItSave();
  }
}
