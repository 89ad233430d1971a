#pragma once
// Google Play Games services as the game reaches them: sign-in of the device's player account,
// achievements, leaderboards and saved games, with the platform's own achievements and
// leaderboard screens. On the desktop the account lives on the publisher's services server
// (/playgames/...): the account name is this machine's player (settable by tests and the
// automation driver), its secret is made once and kept outside the data folder (see
// PlayGamesCredential), and every call after the sign-in carries the token the server gave.
// Answers come back on the main thread.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/value.h"

struct PlayGamesClientConfiguration {
  bool enableSavedGames = true;
};

enum class SavedGameRequestStatus { Success, TimeoutError, InternalError, AuthenticationError, BadInputError };
enum class DataSource { ReadCacheOrNetwork, ReadNetworkOnly };
enum class ConflictResolutionStrategy { UseLongestPlaytime, UseMostRecentlySaved, UseOriginal };

struct ISavedGameMetadata {
  std::string Filename;
  bool IsOpen = false;
};
struct SavedGameMetadataUpdate {};

class ISavedGameClient {
 public:
  void OpenWithAutomaticConflictResolution(const std::string& filename, DataSource source, ConflictResolutionStrategy strategy,
                                           std::function<void(SavedGameRequestStatus, ISavedGameMetadata)> done);
  void ReadBinaryData(const ISavedGameMetadata& game, std::function<void(SavedGameRequestStatus, std::vector<uint8_t>)> done);
  void CommitUpdate(const ISavedGameMetadata& game, const SavedGameMetadataUpdate& update, const std::vector<uint8_t>& data,
                    std::function<void(SavedGameRequestStatus, ISavedGameMetadata)> done);
};

// What one of the platform's screens shows: its title and its lines.
struct PlayGamesScreenText {
  std::string title;
  std::vector<std::string> rows;
};

class PlayGamesPlatform {
 public:
  static PlayGamesPlatform& Instance();
  static void InitializeInstance(const PlayGamesClientConfiguration& configuration);
  static inline bool DebugLogEnabled = false;
  // Makes it the platform behind the engine's social calls (a no-op on the desktop).
  static void Activate();

  // The device's player account; empty picks the machine's user name.
  static inline std::string account;

  void Authenticate(std::function<void(bool success, std::string message)> done);
  bool IsAuthenticated() const { return !token_.empty(); }
  const std::string& playerId() const { return playerId_; }
  void SignOut();

  void ReportScore(uint64_t score, const std::string& leaderboardId, std::function<void(bool)> done = {});
  void ReportProgress(const std::string& achievementId, double progress, std::function<void(bool)> done = {});
  void IncrementAchievement(const std::string& achievementId, int steps, std::function<void(bool)> done = {});

  // The platform's screens, drawn over the game ("PlayGamesScreen": a title, "Row1".. lines and
  // a "PlayGamesClose" button). Not signed in: nothing.
  void ShowAchievementsUI();
  void ShowLeaderboardUI();

  ISavedGameClient& SavedGame() { return savedGames_; }

  // Verified records of the packaged ramps (/records on the services server).
  struct RampRecord {
    int rank = 0;
    std::string player, vehicle;
    double time = 0;
  };
  // Sends a run file to be re-simulated and, when it holds, listed as the player's record;
  // `done` hears whether the server took it into its queue (then `message` is its ticket) or
  // why not. Not signed in: refused at once.
  void SubmitRun(const std::vector<uint8_t>& run, std::function<void(bool queued, std::string message)> done = {});
  // The records of the server's answer to a ramp's list, at most 100; rows it can't show are left out.
  static std::vector<RampRecord> ReadRecords(const Value& answer);
  // A ramp's records, fastest first; needs no sign-in. `ok` is false offline or when refused.
  static void LoadRecords(int ramp, std::function<void(bool ok, std::vector<RampRecord> records)> done);
  // Saves a record's run file at `path` (written aside and renamed); `error` says why not.
  static void DownloadRecord(int ramp, const std::string& player, const std::string& path,
                             std::function<void(bool ok, std::string error)> done);
  // The readers of the server's answers: the sign-in's token and player id, and the screens'
  // text from the achievements and leaderboards lists.
  struct SignInAnswer {
    std::string token;
    std::string playerId;
  };
  static SignInAnswer ReadSignIn(const Value& answer);
  static PlayGamesScreenText ReadAchievements(const Value& answer);
  static PlayGamesScreenText ReadLeaderboards(const Value& answer);

  // Who this device signs in as, and the stand-in's records (tests).
  static std::string AccountName();
  static void Reset();

 private:
  friend class ISavedGameClient;
  // `oldSecretLeft`: the data folder still holds another secret, tried when the server refuses.
  static void SignInWith(const std::string& name, const std::string& secret, bool oldSecretLeft,
                         std::function<void(bool success, std::string message)> done);
  std::string token_;
  std::string playerId_;
  ISavedGameClient savedGames_;
};
