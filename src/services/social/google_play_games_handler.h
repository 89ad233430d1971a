#pragma once
// The services layer's side of Google Play Games: sign-in for a purpose (leaderboard,
// achievements, the cloud copy of the local record, or none), achievement and score reports, and
// the cloud-data path run from "BaseScene" that restores or uploads the saved game "GameName".
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/sdk/play_games/play_games_platform.h"
#include "services/services_types.h"

class GooglePlayGamesHandler : public Component {
 public:
  static inline Ref<GooglePlayGamesHandler> Instance;
  static constexpr const char* SavedGameName = "GameName";

  bool isInitialized = false;
  SignInType signInType = SignInType::NONE;
  bool isSignIn = false;
  std::optional<ISavedGameMetadata> game;
  ISavedGameClient* savedGameClient = nullptr;

  void Awake() override;

  // Whether the start-up still has the cloud copy to restore: Play Games is in the layer, the
  // device was online at start and the cloud-data path hasn't run. The menu ad then leaves the
  // local record to that path, which reads the device's file itself.
  static bool CloudRestorePending();
  // The cloud copy's bytes as the game's record text; empty when there is none or it is no
  // record, so that it never replaces anything.
  static std::string CloudText(const std::vector<uint8_t>& data);

  void Initialize(SignInType type);
  void SignIn(SignInType type);
  void OnAuthenticated(bool success, const std::string& message);
  void Logout();

  void ReportScore(const std::string& leaderboardID, uint64_t score);
  void ReportProgress(const std::string& achievmentID, double progress);
  void IncrementAchievement(const std::string& achievmentID, int steps);

  void OpenSavedGames(const std::string& filename);
  void OnSavedGameOpened(SavedGameRequestStatus status, const ISavedGameMetadata& opened);
  void OnSavedGameDataRead(SavedGameRequestStatus status, const std::vector<uint8_t>& data);
  void OnSavedGameWritten(SavedGameRequestStatus status, const ISavedGameMetadata& written);

 private:
  bool cloudDataRunning_ = false;
  void Upload();
  void FinishCloudData();
};
