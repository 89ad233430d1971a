#pragma once
// The player-facing half of the services server: Play Games accounts (sign-in, achievements,
// leaderboards, saved games) and the Facebook and Twitter logins.
//   POST /playgames/signin                 {"account","secret"} -> {"token","playerId","displayName"}
//   POST /playgames/signout                ends the token
//   GET  /playgames/achievements           the player's achievements: id, name, description, progress
//   POST /playgames/achievements/<id>      {"progress": 0..100} or {"steps": 1..10000}
//   GET  /playgames/leaderboards           every board: name and ranked scores (the player's own marked)
//   POST /playgames/leaderboards/<id>      {"score": 0..maxScore}; a board keeps each player's best
//   GET  /playgames/savedgames/<name>      the saved game's content ("" when there is none yet)
//   PUT  /playgames/savedgames/<name>      replaces it (printable ASCII, at most 64 KiB)
//   POST /social/<facebook|twitter>/login  {"account"} -> {"token","name"}
//   GET  /social/facebook/me               {"name"}
//   GET  /social/facebook/picture          {"data":{"url"}}
// Everything but the two sign-ins needs "Authorization: Bearer <token>", and a token only ever
// reaches its own player's data. Refusals are 4xx with {"error": reason}. Tokens are random and
// never written to the log.
// Achievements and leaderboards are those of <data>/playgames/games.json, the accounts of the
// social logins those of <data>/social/accounts.json (account -> name per provider).
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>

namespace httplib {
class Server;
}

class SocialService {
 public:
  // `baseURL` answers the server's own address, which the picture links name.
  SocialService(std::string dataDir, std::function<std::string()> baseURL)
      : dataDir_(std::move(dataDir)), baseURL_(std::move(baseURL)) {}
  void Route(httplib::Server& server);

  // Limits the server holds requests to.
  static constexpr std::size_t MaxSavedGameBytes = 64 * 1024;
  static constexpr std::size_t MaxIdLength = 64;
  static constexpr int MaxIncrementSteps = 10000;

 private:
  struct Player {
    std::string account;
    std::string secret;
    std::map<std::string, double> progress;         // achievement id -> percent
    std::map<std::string, std::string> savedGames;  // name -> content
  };
  struct Session {
    std::string kind;  // "playgames", "facebook", "twitter"
    std::string player;  // player id or social account
  };

  std::string dataDir_;
  std::function<std::string()> baseURL_;
  std::mutex mu_;
  std::map<std::string, Player> players_;                       // player id -> player
  std::map<std::string, std::string> playerOfAccount_;          // account -> player id
  std::map<std::string, Session> sessions_;                     // token -> session
  std::map<std::string, std::map<std::string, uint64_t>> best_;  // board -> player id -> best score
  int nextPlayer_ = 1;
};
