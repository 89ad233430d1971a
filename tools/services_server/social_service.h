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
// What it keeps is bounded: players, sign-ins per player (a new one ends the oldest), saved-game
// names per player and saved-game bytes in all (507 past a cap). Unknown tokens and wrong secrets
// are counted per client address: past a few, that address waits longer and longer (429) before
// its next token or secret is even looked at.
// Achievements and leaderboards are those of <data>/playgames/games.json, the accounts of the
// social logins those of <data>/social/accounts.json (account -> name per provider).
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace httplib {
class Server;
struct Request;
struct Response;
}

class SocialService {
 public:
  struct Limits {
    std::size_t maxPlayers = 10000;
    std::size_t maxSessionsPerPlayer = 8;
    std::size_t maxSavedGamesPerPlayer = 16;
    std::size_t maxSavedGameBytes = 32 * 1024 * 1024;  // all players' saved games together
    int freeFailures = 5;          // failed token or secret checks per address before it waits
    double firstFailureWait = 0.1;  // seconds after the first failure past those
    double maxFailureWait = 30;    // the wait doubles with each further failure up to this
  };
  // `baseURL` answers the server's own address, which the picture links name.
  SocialService(std::string dataDir, std::function<std::string()> baseURL, Limits limits)
      : dataDir_(std::move(dataDir)), baseURL_(std::move(baseURL)), limits_(limits) {}
  SocialService(std::string dataDir, std::function<std::string()> baseURL)
      : SocialService(std::move(dataDir), std::move(baseURL), Limits()) {}
  void Route(httplib::Server& server);
  // The Play Games account a request's bearer token is signed in to; without one the request is
  // refused (401, or 429 while its address waits after failed checks) and nullopt answered.
  std::optional<std::string> PlayGamesAccount(const httplib::Request& req, httplib::Response& res);

  // Limits the server holds requests to.
  static constexpr std::size_t MaxSavedGameBytes = 64 * 1024;
  static constexpr std::size_t MaxIdLength = 64;
  static constexpr int MaxIncrementSteps = 10000;

 private:
  struct Player {
    std::string account;
    std::string salt;        // made for the account when it first signs in
    std::string secretHash;  // SHA-256 of the salt and the secret: the secret itself is never kept
    std::map<std::string, double> progress;         // achievement id -> percent
    std::map<std::string, std::string> savedGames;  // name -> content
  };
  struct Session {
    std::string kind;  // "playgames", "facebook", "twitter"
    std::string player;  // player id or social account
  };

  std::optional<Session> SessionOf(const httplib::Request& req, httplib::Response& res, const std::string& kind);

  using Clock = std::chrono::steady_clock;
  struct Failures {
    int count = 0;
    Clock::time_point last, waitUntil;
  };
  // A new session for `player`, ending its oldest past the cap; answers the token.
  std::string OpenSession(const std::string& kind, const std::string& player);
  // The refusal's text while `client` must wait after failed checks, else empty.
  std::string Waiting(const std::string& client);
  void Failed(const std::string& client);

  std::string dataDir_;
  std::function<std::string()> baseURL_;
  Limits limits_;
  std::mutex mu_;
  std::map<std::string, std::deque<std::string>> tokensOf_;     // kind and player -> tokens, oldest first
  std::map<std::string, Failures> failures_;                     // client address -> failed checks
  std::size_t savedBytes_ = 0;
  std::map<std::string, Player> players_;                       // player id -> player
  std::map<std::string, std::string> playerOfAccount_;          // account -> player id
  std::map<std::string, Session> sessions_;                     // token -> session
  std::map<std::string, std::map<std::string, uint64_t>> best_;  // board -> player id -> best score
  int nextPlayer_ = 1;
};
