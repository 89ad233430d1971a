/*
 * Signs the player in to Play Games, then does what the sign-in was for, and reconciles the saved
 * game with the device's record. The cloud-data path runs from Initialize through SignIn,
 * OnAuthenticated, OpenSavedGames, OnSavedGameOpened and OnSavedGameDataRead, with platform
 * callbacks carrying it from step to step. Its purpose is held in signInType, and the opened saved
 * game in game and savedGameClient, which Upload needs. Failure and success alike end in
 * FinishCloudData, which loads the game scene, so a new exit from the path must call it too.
 */
#include "services/social/google_play_games_handler.h"

#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "services/game_constants_velmora.h"
#include "services/game_data_handler.h"
#include "services/plugin_manager.h"

namespace {
// The constant's initializer registers the class and its members by name, so no other code has to
// call it.
const bool registered = [] {
  Registry::Class<GooglePlayGamesHandler>("GooglePlayGamesHandler")
      .Static("Instance", &GooglePlayGamesHandler::Instance)
      .Field("isInitialized", &GooglePlayGamesHandler::isInitialized)
      .Field("signInType", &GooglePlayGamesHandler::signInType)
      .Field("isSignIn", &GooglePlayGamesHandler::isSignIn)
      .Op("Initialize", &GooglePlayGamesHandler::Initialize)
      .Op("SignIn", &GooglePlayGamesHandler::SignIn)
      .Op("Logout", &GooglePlayGamesHandler::Logout)
      .Op("ReportScore", &GooglePlayGamesHandler::ReportScore)
      .Op("ReportProgress", &GooglePlayGamesHandler::ReportProgress)
      .Op("IncrementAchievement", &GooglePlayGamesHandler::IncrementAchievement)
      .Op("OpenSavedGames", &GooglePlayGamesHandler::OpenSavedGames);
  return true;
}();

// A missing PluginManager counts as offline.
bool Online() { return PluginManager::Instance && PluginManager::Instance->isInternetAvailable; }

// Keeps plain ASCII as it is and turns each byte from 0x80 up into '?', so a two-byte UTF-8
// character is stored as two question marks.
std::vector<uint8_t> AsciiBytes(const std::string& text) {
  std::vector<uint8_t> bytes;
  bytes.reserve(text.size());
  for (unsigned char c : text) bytes.push_back(c < 0x80 ? c : '?');
  return bytes;
}

// Applies the same rule on the way back, so the text is pure ASCII whatever bytes the cloud copy
// holds.
std::string FromAscii(const std::vector<uint8_t>& bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (uint8_t b : bytes) text += b < 0x80 ? static_cast<char>(b) : '?';
  return text;
}
}  // namespace

void GooglePlayGamesHandler::Awake() { Instance = this; }

std::string GooglePlayGamesHandler::CloudText(const std::vector<uint8_t>& data) {
  std::string cloud = FromAscii(data);
  // A cloud copy that isn't a record counts as none.
  if (!cloud.empty() && !GameDataHandler::FromJson(cloud)) {
    Log::Error("Cloud Data:::: unreadable, ignored: " + cloud);
    cloud.clear();
  }
  return cloud;
}

// cloudDataRunning_ covers the time from Initialize to FinishCloudData, and isInitialized the time
// after it, so the answer is true only before the path has begun.
bool GooglePlayGamesHandler::CloudRestorePending() {
  auto* games = Instance.get();
  return games && Online() && !games->isInitialized && !games->cloudDataRunning_;
}

void GooglePlayGamesHandler::Initialize(SignInType type) {
  // Set before SignIn, because offline the path finishes inside that call and clears the flag
  // again; set afterwards, it would stay true.
  if (type == SignInType::CLOUD_DATA) cloudDataRunning_ = true;
  SignIn(type);
}

void GooglePlayGamesHandler::SignIn(SignInType type) {
  if (!Online()) {
    if (type != SignInType::NONE && PluginManager::Instance) PluginManager::Instance->ShowToast("Internet Not Available");
    // The cloud-data path always ends in the game's first scene.
    if (type == SignInType::CLOUD_DATA) {
      if (GameDataHandler::Instance) GameDataHandler::Instance->NoInternetLoadGameData();
      FinishCloudData();
    }
    return;
  }
  // The platform's answer doesn't say what the sign-in was for, so the purpose is kept here for
  // OnAuthenticated. A second sign-in begun before the first is answered replaces it.
  signInType = type;
  PlayGamesPlatform::InitializeInstance(PlayGamesClientConfiguration{});
  PlayGamesPlatform::DebugLogEnabled = true;
  PlayGamesPlatform::Activate();
  // The callback holds a Ref and tests it instead of using a bare this, as the answer may come
  // after the component is gone.
  Ref<GooglePlayGamesHandler> self(this);
  PlayGamesPlatform::Instance().Authenticate([self](bool success, const std::string& message) {
    if (self) self->OnAuthenticated(success, message);
  });
}

void GooglePlayGamesHandler::OnAuthenticated(bool success, const std::string& message) {
  isSignIn = success;
  if (PluginManager::Instance) PluginManager::Instance->OnSignIn(success);
  Log::Error(std::string("Authentication::::") + (success ? "True" : "False") + message);
  if (!success) {
    // A start-up that can't reach the cloud copy goes on with the device's record.
    if (signInType == SignInType::CLOUD_DATA) {
      if (GameDataHandler::Instance) GameDataHandler::Instance->NoInternetLoadGameData();
      FinishCloudData();
    }
    return;
  }
  switch (signInType) {
    case SignInType::LEADERBOARD: PlayGamesPlatform::Instance().ShowLeaderboardUI(); break;
    case SignInType::ACHEIVMENTS: PlayGamesPlatform::Instance().ShowAchievementsUI(); break;
    case SignInType::CLOUD_DATA:
      OpenSavedGames(SavedGameName);
      Log::Error("Login Success");
      break;
    case SignInType::NONE: break;
  }
}

void GooglePlayGamesHandler::Logout() {
  PlayGamesPlatform::Instance().SignOut();
  isSignIn = false;
  if (PluginManager::Instance) PluginManager::Instance->OnSignOut(false);
}

void GooglePlayGamesHandler::ReportScore(const std::string& leaderboardID, uint64_t score) {
  if (Online()) PlayGamesPlatform::Instance().ReportScore(score, leaderboardID);
}

void GooglePlayGamesHandler::ReportProgress(const std::string& achievmentID, double progress) {
  if (Online()) PlayGamesPlatform::Instance().ReportProgress(achievmentID, progress);
}

void GooglePlayGamesHandler::IncrementAchievement(const std::string& achievmentID, int steps) {
  if (Online()) PlayGamesPlatform::Instance().IncrementAchievement(achievmentID, steps);
}

// --- the cloud-data path ------------------------------------------------------------------------

void GooglePlayGamesHandler::OpenSavedGames(const std::string& filename) {
  Ref<GooglePlayGamesHandler> self(this);
  PlayGamesPlatform::Instance().SavedGame().OpenWithAutomaticConflictResolution(
      filename, DataSource::ReadCacheOrNetwork, ConflictResolutionStrategy::UseMostRecentlySaved,
      [self](SavedGameRequestStatus status, ISavedGameMetadata opened) {
        if (self) self->OnSavedGameOpened(status, opened);
      });
}

void GooglePlayGamesHandler::OnSavedGameOpened(SavedGameRequestStatus status, const ISavedGameMetadata& opened) {
  if (status != SavedGameRequestStatus::Success) {
    // The game goes on with the record in memory, or the device's when none was loaded yet.
    if (GameDataHandler::Instance && !GameDataHandler::Instance->GameData) GameDataHandler::Instance->NoInternetLoadGameData();
    FinishCloudData();
    return;
  }
  // Kept before the read starts, since Upload writes back to this same saved game.
  game = opened;
  savedGameClient = &PlayGamesPlatform::Instance().SavedGame();
  Ref<GooglePlayGamesHandler> self(this);
  savedGameClient->ReadBinaryData(*game, [self](SavedGameRequestStatus readStatus, std::vector<uint8_t> data) {
    if (self) self->OnSavedGameDataRead(readStatus, data);
  });
}

void GooglePlayGamesHandler::OnSavedGameDataRead(SavedGameRequestStatus status, const std::vector<uint8_t>& data) {
  GameDataHandler* local = GameDataHandler::Instance.get();
  if (status != SavedGameRequestStatus::Success || !local) {
    if (local) local->NoInternetLoadGameData();
    FinishCloudData();
    return;
  }
  const std::string path = GameConstants_Velmora::LocalGameDataPath();
  std::string cloud = CloudText(data);
  std::string device = local->getLocalGameData(path);
  // Makes the text the record in memory; text that doesn't parse gives a default GameData. It has
  // to run before Upload, which sends the record in memory and not this text.
  auto adopt = [&](const std::string& text) {
    local->GameData = GameDataHandler::FromJson(text).value_or(::GameData{});
    local->CheckInItSave();
  };
  // Chosen by which copies exist. With neither, a new record is made, stored and uploaded. The
  // device's copy wins whenever there is one and is uploaded over the cloud's. The cloud's is used
  // only when the device has none, and then needs no upload.
  if (cloud.empty() && device.empty()) {
    local->InitGameData();
    local->SetLocalData(path, *local->GameData);
    Log::Error("Local Data::::New Data");
    Log::Error("Cloud Data::::New Data");
    Upload();
  } else if (cloud.empty()) {
    Log::Error("Local Data::::" + device);
    adopt(device);
    Upload();
  } else if (device.empty()) {
    Log::Error("Cloud Data::::" + cloud);
    adopt(cloud);
  } else {
    Log::Error("Local Data::::" + device);
    Log::Error("Cloud Data::::" + cloud);
    adopt(device);
    Upload();
  }
  FinishCloudData();
}

void GooglePlayGamesHandler::Upload() {
  // Without an opened saved game or a record in memory there is nothing to write, so it returns
  // quietly.
  if (!savedGameClient || !game || !GameDataHandler::Instance || !GameDataHandler::Instance->GameData) return;
  Ref<GooglePlayGamesHandler> self(this);
  savedGameClient->CommitUpdate(*game, SavedGameMetadataUpdate{}, AsciiBytes(GameDataHandler::ToJson(*GameDataHandler::Instance->GameData)),
                                [self](SavedGameRequestStatus status, ISavedGameMetadata written) {
                                  if (self) self->OnSavedGameWritten(status, written);
                                });
}

// The upload's outcome changes nothing: OnSavedGameDataRead goes on to FinishCloudData without
// waiting for it.
void GooglePlayGamesHandler::OnSavedGameWritten(SavedGameRequestStatus, const ISavedGameMetadata&) {}

void GooglePlayGamesHandler::FinishCloudData() {
  // Both flags change before the scene is loaded, so that code run by the load finds
  // CloudRestorePending false.
  isInitialized = true;
  cloudDataRunning_ = false;
  if (PluginManager::Instance) PluginManager::Instance->LoadGameScene();
}
