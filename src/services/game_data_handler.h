#pragma once
// Keeps the services layer's local record (GameData) in "GameData.dat" in the data folder; the
// only reader and writer of that file. The file holds the record's compact JSON.
#include <optional>
#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "services/game_data.h"

class GameDataHandler : public Component {
 public:
  static inline Ref<GameDataHandler> Instance;

  std::optional<::GameData> GameData;  // absent until loaded

  void Awake() override;
  void OnApplicationPause(bool paused) override;
  void OnDestroy() override;

  // The record's JSON text when the file exists, else "". A file that can't be read as a record
  // is moved aside (GameData.dat.corrupt-<time>) and counts as missing.
  std::string getLocalGameData(const std::string& path);
  void InitGameData();
  void SetLocalData(const std::string& path, const ::GameData& record);
  void CheckInItSave();
  void NoInternetLoadGameData();

  // The record as JSON text ({"isRated":false}), the form the cloud save compares and carries.
  static std::string ToJson(const ::GameData& record);
  // Nothing when the text is not a JSON object.
  static std::optional<::GameData> FromJson(const std::string& text);
};
