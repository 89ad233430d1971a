#include "platform/sdk/play_games/play_games_platform.h"

#include <unistd.h>

#include <cstdlib>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/json/json.h"
#include "platform/sdk/play_games/play_games_credential.h"
#include "platform/sdk/play_games/play_games_screen.h"
#include "platform/sdk/sdk_requests.h"

namespace {

// The initializer runs during static initialization, so the account field is registered without
// anyone calling into this code.
const bool registered = [] {
  Registry::Class<PlayGamesPlatform>("PlayGamesPlatform").Static("account", &PlayGamesPlatform::account);
  return true;
}();

std::string Url(const std::string& path) { return SdkRequests::serverURL + path; }

// One instance that lives until the program exits. Request callbacks and the saved-game client
// reach it through here, so no callback has to hold a pointer to the platform.
PlayGamesPlatform& Platform() {
  static PlayGamesPlatform platform;
  return platform;
}

// Built from the iterator range, so zero bytes inside the data are kept.
std::string Bytes(const std::vector<uint8_t>& data) { return std::string(data.begin(), data.end()); }

}  // namespace

PlayGamesPlatform& PlayGamesPlatform::Instance() { return Platform(); }

// The configuration is not read: SavedGame() hands out its client whatever enableSavedGames says.
void PlayGamesPlatform::InitializeInstance(const PlayGamesClientConfiguration&) {}

void PlayGamesPlatform::Activate() {}

// A set account is returned exactly as it is. Otherwise the name comes from USER, or "player" when
// that is unset or empty, with characters other than letters, digits, '_', '-' and '.' replaced
// and the length cut to 64: "jo doe@pc" becomes "jo_doe_pc".
std::string PlayGamesPlatform::AccountName() {
  if (!account.empty()) return account;
  const char* user = std::getenv("USER");
  std::string name = user && *user ? user : "player";
  // The cast matters because isalnum is undefined for negative char values, which bytes above 127
  // can be.
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '.') c = '_';
  return name.substr(0, 64);
}

void PlayGamesPlatform::Reset() {
  Platform().token_.clear();
  Platform().playerId_.clear();
  account.clear();
  DebugLogEnabled = false;
}

void PlayGamesPlatform::SignInWith(const std::string& name, const std::string& secret, bool oldSecretLeft,
                                   std::function<void(bool, std::string)> done) {
  Value body;
  body["account"] = Value(name);
  body["secret"] = Value(secret);
  SdkRequests::Send("POST", Url("/playgames/signin"), Json::Dump(body), "", [done, name, secret, oldSecretLeft](const SdkAnswer& answer) {
    PlayGamesPlatform& self = Platform();
    if (!answer.ok && answer.status == 403 && oldSecretLeft) {
      // The account was made from a data folder that still holds its own secret: that one.
      if (auto old = PlayGamesCredential::OldSecretOf(name)) return SignInWith(name, *old, false, done);
    }
    if (!answer.ok) {
      self.token_.clear();
      if (DebugLogEnabled) Log::Info("Play Games: sign-in of " + name + " failed: " + answer.error);
      if (done) done(false, answer.error);
      return;
    }
    PlayGamesCredential::Confirm(name, secret);
    SignInAnswer signedIn = ReadSignIn(answer.json);
    self.token_ = signedIn.token;
    self.playerId_ = signedIn.playerId;
    if (DebugLogEnabled) Log::Info("Play Games: signed in as " + name);
    if (done) done(!self.token_.empty(), "signed in as " + name);
  });
}

void PlayGamesPlatform::Authenticate(std::function<void(bool, std::string)> done) {
  std::string name = AccountName();
  std::string secret = PlayGamesCredential::SecretOf(name);
  SignInWith(name, secret, PlayGamesCredential::OldSecretOf(name).has_value(), std::move(done));
}

void PlayGamesPlatform::SignOut() {
  if (token_.empty()) return;
  // Send builds the authorization header before it returns, so the token can be cleared right
  // after. The player is signed out locally at once, whatever the server answers.
  SdkRequests::Send("POST", Url("/playgames/signout"), "", token_, [](const SdkAnswer&) {});
  token_.clear();
  playerId_.clear();
}

namespace {
// Shared path of the score and achievement calls. Without a token, done(false) runs immediately
// inside the call; otherwise it runs later, when the answer arrives. An empty done is allowed.
void Report(const std::string& path, const Value& body, const std::string& token, std::function<void(bool)> done) {
  if (token.empty()) {
    if (done) done(false);
    return;
  }
  SdkRequests::Send("POST", Url(path), Json::Dump(body), token, [done, path](const SdkAnswer& answer) {
    if (!answer.ok) Log::Warning("Play Games: " + path + " refused: " + answer.error);
    if (done) done(answer.ok);
  });
}
}  // namespace

void PlayGamesPlatform::ReportScore(uint64_t score, const std::string& leaderboardId, std::function<void(bool)> done) {
  Value body;
  // The cap keeps large scores positive: 2^63 does not fit in int64_t and is sent as INT64_MAX,
  // 9223372036854775807.
  body["score"] = Value(static_cast<int64_t>(std::min<uint64_t>(score, INT64_MAX)));
  Report("/playgames/leaderboards/" + leaderboardId, body, token_, std::move(done));
}

void PlayGamesPlatform::ReportProgress(const std::string& achievementId, double progress, std::function<void(bool)> done) {
  Value body;
  body["progress"] = Value(progress);
  Report("/playgames/achievements/" + achievementId, body, token_, std::move(done));
}

// Posts to the same path as ReportProgress; the body carries "steps" here and "progress" there.
void PlayGamesPlatform::IncrementAchievement(const std::string& achievementId, int steps, std::function<void(bool)> done) {
  Value body;
  body["steps"] = Value(static_cast<int64_t>(steps));
  Report("/playgames/achievements/" + achievementId, body, token_, std::move(done));
}

void PlayGamesPlatform::ShowAchievementsUI() {
  if (token_.empty()) return;
  SdkRequests::Send("GET", Url("/playgames/achievements"), "", token_, [](const SdkAnswer& answer) {
    if (!answer.ok) {
      Log::Warning("Play Games: achievements unavailable: " + answer.error);
      return;
    }
    PlayGamesScreenText text = ReadAchievements(answer.json);
    PlayGamesScreen::Show(text.title, text.rows);
  });
}

PlayGamesPlatform::SignInAnswer PlayGamesPlatform::ReadSignIn(const Value& answer) {
  return {answer["token"].AsString(), answer["playerId"].AsString()};
}

PlayGamesScreenText PlayGamesPlatform::ReadAchievements(const Value& answer) {
  PlayGamesScreenText text{"Achievements", {}};
  for (const Value& a : answer["achievements"].AsList()) {
    // Progress is a percentage; whatever else a server sends shows as its nearest end.
    double progress = a["progress"].AsDouble();
    int percent = progress >= 0 && progress <= 100 ? static_cast<int>(progress) : progress > 100 ? 100 : 0;
    text.rows.push_back(a["name"].AsString() + "  -  " + a["description"].AsString() + "  -  " +
                        (a["unlocked"].AsBool() ? std::string("Unlocked") : std::to_string(percent) + "%"));
  }
  return text;
}

PlayGamesScreenText PlayGamesPlatform::ReadLeaderboards(const Value& answer) {
  PlayGamesScreenText text{"Leaderboard", {}};
  for (const Value& board : answer["leaderboards"].AsList()) {
    text.title = board["name"].AsString();
    for (const Value& s : board["scores"].AsList())
      text.rows.push_back("#" + std::to_string(s["rank"].AsInt()) + "  " + s["name"].AsString() + "  " +
                          std::to_string(s["score"].AsInt()) + (s["self"].AsBool() ? "  (you)" : ""));
    if (board["scores"].AsList().empty()) text.rows.push_back("No scores yet");
  }
  return text;
}

void PlayGamesPlatform::ShowLeaderboardUI() {
  if (token_.empty()) return;
  SdkRequests::Send("GET", Url("/playgames/leaderboards"), "", token_, [](const SdkAnswer& answer) {
    if (!answer.ok) {
      Log::Warning("Play Games: leaderboards unavailable: " + answer.error);
      return;
    }
    PlayGamesScreenText text = ReadLeaderboards(answer.json);
    PlayGamesScreen::Show(text.title, text.rows);
  });
}

// --- saved games ---------------------------------------------------------------------------------

namespace {
// Status 0 means no HTTP answer came, so a refused connection is reported as TimeoutError too.
// Codes not named here, such as 404 or 500, become InternalError.
SavedGameRequestStatus StatusOf(const SdkAnswer& answer) {
  if (answer.ok) return SavedGameRequestStatus::Success;
  if (answer.status == 0) return SavedGameRequestStatus::TimeoutError;
  if (answer.status == 401 || answer.status == 403) return SavedGameRequestStatus::AuthenticationError;
  if (answer.status == 400 || answer.status == 413) return SavedGameRequestStatus::BadInputError;
  return SavedGameRequestStatus::InternalError;
}
}  // namespace

void ISavedGameClient::OpenWithAutomaticConflictResolution(const std::string& filename, DataSource, ConflictResolutionStrategy,
                                                           std::function<void(SavedGameRequestStatus, ISavedGameMetadata)> done) {
  // The server keeps one copy per name, so there is never a conflict to resolve.
  const std::string& token = Platform().token_;
  // Opening sends no request: done runs before this method returns, and success says nothing about
  // whether a save of that name exists. done must not be empty.
  if (token.empty()) {
    done(SavedGameRequestStatus::AuthenticationError, {});
    return;
  }
  done(SavedGameRequestStatus::Success, ISavedGameMetadata{filename, true});
}

void ISavedGameClient::ReadBinaryData(const ISavedGameMetadata& game,
                                      std::function<void(SavedGameRequestStatus, std::vector<uint8_t>)> done) {
  // A game that was not opened and a missing token both give BadInputError here, while opening
  // without a token gives AuthenticationError.
  if (!game.IsOpen || Platform().token_.empty()) {
    done(SavedGameRequestStatus::BadInputError, {});
    return;
  }
  SdkRequests::Send("GET", Url("/playgames/savedgames/" + game.Filename), "", Platform().token_,
                    [done](const SdkAnswer& answer) {
                      if (!answer.ok) Log::Warning("Play Games: saved game unreadable: " + answer.error);
                      // The body is passed on for failed answers as well, so callers must check
                      // the status before treating the bytes as a save.
                      done(StatusOf(answer), std::vector<uint8_t>(answer.body.begin(), answer.body.end()));
                    });
}

void ISavedGameClient::CommitUpdate(const ISavedGameMetadata& game, const SavedGameMetadataUpdate&, const std::vector<uint8_t>& data,
                                    std::function<void(SavedGameRequestStatus, ISavedGameMetadata)> done) {
  if (!game.IsOpen || Platform().token_.empty()) {
    // Unlike the open and read calls, an empty done is accepted here. The metadata passed in is
    // handed back unchanged in every outcome.
    if (done) done(SavedGameRequestStatus::BadInputError, game);
    return;
  }
  SdkRequests::Send("PUT", Url("/playgames/savedgames/" + game.Filename), Bytes(data), Platform().token_,
                    [done, game](const SdkAnswer& answer) {
                      if (!answer.ok) Log::Warning("Play Games: saved game not written: " + answer.error);
                      if (done) done(StatusOf(answer), game);
                    });
}
